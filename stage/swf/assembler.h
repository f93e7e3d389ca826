#pragma once
// A small text notation for AVM1 scripts, so that the movie's scripts live in the repo
// as readable source. One instruction per line; `;` starts a comment.
//
//   constants "a", "b"          ConstantPool
//   push "text", 1, 2.5, true, null, undefined, r:1, c:0
//                               Push: string, int32, double, bool, null, undefined,
//                               register, constant-pool index ("1.5f" is a float;
//                               nan, inf and ninf are doubles, nanf, inff and ninff
//                               floats)
//   loop:                       a label (also "label loop:")
//   if loop / jump done         branch to a label (or a raw byte offset: jump -12)
//   goto_frame 3                GotoFrame (0-based); goto_frame2 play|stop [scene bias]
//   get_url "http://x" "_blank" GetURL;  get_url2 0 [target] [variables]
//   store_register 1            StoreRegister
//   wait_for_frame 5 1          WaitForFrame frame, skip count; wait_for_frame2 1
//   set_target "/a"  go_to_label "x"
//   function name(a, b) { ... }                  DefineFunction, body to the closing "}"
//   function2 name(r1:a, b) regs 3 preload_this ... { ... }   DefineFunction2
//   with { ... }
//   try "e" { ... } catch { ... } finally { ... }   Try; "try r:2 {" catches into a
//                               register; catch and finally are each optional
//   get_variable, set_variable, call_method, stop, play, ...   actions without operands:
//                               the action's name in lower case with underscores
//
// Commas between operands are optional. Strings use C escapes (\n \r \t \" \\ \xNN).
// Instruction names are case-insensitive; labels are not. Labels are local to their block.

#include <string>
#include <string_view>
#include <vector>

#include "stage/swf/actions.h"
#include "stage/swf/result.h"

namespace velmora::swf {

// Errors carry the 1-based line number in Error::offset.
Result<std::vector<Action>> Assemble(std::string_view source);

// The notation of one action code ("get_variable"), or empty if it has none.
std::string_view ActionName(ActionCode code);

// Text for records, in the notation above, labels named L<offset>. Read back by Assemble.
std::string Disassemble(const std::vector<Action>& actions);

}  // namespace velmora::swf
