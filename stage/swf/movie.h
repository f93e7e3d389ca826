#pragma once
// A whole movie file: the container header and the tags of the main timeline, with the
// entry points that read and write it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::swf {

// Limits that keep a hostile file from exhausting memory or the stack.
inline constexpr std::size_t kMaxInflatedLength = 64u << 20;  // bytes, header included
inline constexpr int kMaxSpriteNesting = 8;

struct Movie {
  uint8_t version = 8;
  bool compressed = false;        // CWS (zlib body) rather than FWS
  Rect frame_rect;                // twips
  uint16_t frame_rate = 12 << 8;  // frames per second, 8.8 fixed point
  uint16_t frame_count = 0;
  std::vector<Tag> tags;  // the main timeline, ending with EndTag as stored
  bool operator==(const Movie&) const = default;
};

// Reads a whole file. The length field counts the whole uncompressed file, its 8 header
// bytes included; a file shorter than it is refused, bytes beyond it are ignored.
Result<Movie> ReadMovie(std::span<const uint8_t> file);

// Writes a whole file; CWS when movie.compressed.
Result<std::vector<uint8_t>> WriteMovie(const Movie& movie);

// The uncompressed form of a file (FWS header and body), checked against its length
// field; what ReadMovie parses. Exposed for tools and tests.
Result<std::vector<uint8_t>> InflateMovie(std::span<const uint8_t> file);

// One tag with its header. `version` is the file's version (it changes nothing in the
// tags listed here but is passed on for the readers that need it). `depth` counts the
// sprites the tag sits in.
struct TagReadResult {
  Tag tag;
  std::size_t size = 0;  // header and body
};
Result<TagReadResult> ReadTag(std::span<const uint8_t> bytes, std::size_t base_offset,
                              uint8_t version, int depth = 0);
// Reads tags until EndTag (included) or until the bytes are used up.
Result<std::vector<Tag>> ReadTags(std::span<const uint8_t> bytes, std::size_t base_offset,
                                  uint8_t version, int depth = 0);

// Writes one tag with its header: the short form for bodies under 63 bytes, the long form
// otherwise and always for bitmaps.
Status WriteTag(const Tag& tag, uint8_t version, std::vector<uint8_t>& out);

}  // namespace velmora::swf
