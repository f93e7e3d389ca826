function2 onKeyDown(r1:code, other) regs 3 preload_this suppress_arguments preload_global {
  push r:1, c:0, 1.5f, 2.25, true, null, undefined, "a\"b\x41\n"
  if skip
  push r:2
skip:
  return
}
function (a, b) {
  with {
    pop
  }
}
goto_frame2 play 2
get_url2 2 target variables
get_url "http://example.org/", "_blank"
wait_for_frame 5 1
wait_for_frame2 2
set_target "/qing"
go_to_label "load"
store_register 1
goto_frame 3
push nan, inf, ninf, -2147483648
jump -3
