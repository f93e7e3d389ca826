# What a Windows build adds: Win32 headers without their min/max macros, programs that carry
# the compiler's runtime inside (no libstdc++ or libgcc DLL to ship), and for a cross build
# the tests run through Wine.
if(NOT WIN32)
  return()
endif()

add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
add_link_options(-static-libgcc -static-libstdc++)
# The threads library too: link_libraries reaches every target, and the static archive goes
# in ahead of the compiler's own implicit -lpthread, which then finds nothing left to add.
link_libraries(-Wl,-Bstatic,-lwinpthread,-Bdynamic)

if(CMAKE_CROSSCOMPILING)
  find_program(VELMORA_WINE wine REQUIRED)
  # A Wine prefix of this build's own, so that test runs share nothing with the user's
  # ~/.wine; the DLLs come from the libraries' prefix.
  set(VELMORA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  set(VELMORA_WINE_DLL_PATH "${VELMORA_WINDOWS_PREFIX}/bin")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
                 @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()
