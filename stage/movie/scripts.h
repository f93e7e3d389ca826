#pragma once
// The movie's scripts are kept as assembler source under stage/movie/scripts. A block
// between ".each key" and ".end" is written out once per key object a..z, with $l the
// object's name, $U its letter and $c its key code; "$url" stands for the link address.

#include <string>
#include <string_view>
#include <vector>

#include "stage/swf/actions.h"
#include "stage/swf/result.h"

namespace velmora::movie {

std::string ExpandScript(std::string_view source, std::string_view url = {});

// Reads, expands and assembles one script file; errors name the file and line.
swf::Result<std::vector<swf::Action>> LoadScript(const std::string& path,
                                                 std::string_view url = {});

}  // namespace velmora::movie
