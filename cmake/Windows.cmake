# What a Windows build adds: Win32 headers without their min/max macros, programs that carry
# the C++ library inside (no libstdc++ DLL to ship), and for a cross build with the tests
# their runs through Wine (without the tests, the program and its installer need no Wine).
if(NOT WIN32)
  return()
endif()

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
add_link_options(-static-libstdc++)
# libgcc: the 32-bit build unwinds exceptions by DWARF tables, which a program registers
# with libgcc's DLL as soon as any library has loaded that DLL (cairo, pango and mpg123 do);
# a static copy of the unwinder would then find no tables and every throw would end in
# terminate. So the 32-bit program uses the DLL it ships anyway; the 64-bit one unwinds by
# the system's tables and keeps libgcc inside.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_link_options(-shared-libgcc)
else()
  add_link_options(-static-libgcc)
endif()
# -O2, as the Linux optimised build has: at -O3 GCC 12 reports a false overlap (-Wrestrict)
# inside libstdc++'s own string code, and at -O2 it still guesses "maybe uninitialized" for
# strings inside std::variant; warnings-as-errors would stop at either.
string(REPLACE "-O3" "-O2" CMAKE_CXX_FLAGS_RELEASE "${CMAKE_CXX_FLAGS_RELEASE}")
string(REPLACE "-O3" "-O2" CMAKE_C_FLAGS_RELEASE "${CMAKE_C_FLAGS_RELEASE}")
string(APPEND CMAKE_CXX_FLAGS_RELEASE " -Wno-maybe-uninitialized")

if(CMAKE_CROSSCOMPILING AND VELMORA_TESTS)
  find_program(VELMORA_WINE wine REQUIRED)
  # A Wine prefix of this build's own, so that test runs share nothing with the user's
  # ~/.wine. The DLLs come from the libraries' prefix and from the compiler's runtime: the
  # threads library and libgcc, which those libraries load, copied alone into the build
  # (their folders also hold a zlib1.dll that Wine's own 64-bit programs would pick up).
  set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH
      "Wine prefix the tests run in (one with the Chinese faces installed draws the labels)")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(compiler_runtime "${libgcc}" DIRECTORY)
  file(GLOB runtime_dlls /usr/${VELMORA_MINGW_TRIPLET}/lib/libwinpthread-1.dll
       ${compiler_runtime}/libgcc_s_*.dll ${compiler_runtime}/libstdc++-6.dll)
  file(COPY ${runtime_dlls} DESTINATION ${CMAKE_BINARY_DIR}/runtime-dlls)
  # Z: is Wine's drive for "/".
  set(VELMORA_WINE_DLL_PATH "Z:${VELMORA_WINDOWS_PREFIX}/bin;Z:${CMAKE_BINARY_DIR}/runtime-dlls")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
