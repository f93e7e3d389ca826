# Project-wide compiler flags: high warnings for our own targets, optional sanitizers.
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(VELMORA_WERROR)
  target_compile_options(velmora_warnings INTERFACE -Werror)
endif()

if(VELMORA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# velmora_target(<name>): attach the project's warning set to one of our own targets.
function(velmora_target name)
  target_link_libraries(${name} PRIVATE velmora_warnings)
endfunction()
