# libFuzzer targets (the `fuzz` preset: clang with fuzzer, address and undefined-behaviour
# sanitizers). scripts/fuzz builds `fuzz_targets` and runs every target registered here.
option(VELMORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(VELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VELMORA_FUZZ needs clang (use the fuzz preset)")
  endif()
  # Everything is instrumented; only the fuzz targets link the fuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzz_targets)
endif()

# velmora_fuzz_target(<name> SOURCES <files...> LIBS <targets...> CORPUS <seed dirs...>
#                     [MAX_LEN <bytes>] [DICT <file>])
# The first corpus folder is where findings worth keeping go; the rest are read-only seeds.
# MAX_LEN (default 256 KB) is the largest input the fuzzer makes; DICT a libFuzzer
# dictionary of tokens its mutations insert.
function(velmora_fuzz_target name)
  if(NOT VELMORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "MAX_LEN;DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(NOT ARG_DICT)
    set(ARG_DICT "-")
  endif()
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 262144)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  velmora_target(${name})
  add_dependencies(fuzz_targets ${name})
  # One line per target for scripts/fuzz: executable, largest input, dictionary ("-" for
  # none), seed folders.
  list(JOIN ARG_CORPUS " " corpus)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz-targets/${name}.txt
       CONTENT "$<TARGET_FILE:${name}> ${ARG_MAX_LEN} ${ARG_DICT} ${corpus}\n")
endfunction()
