# Every library comes from Debian's -dev packages (scripts/deps/build.txt; the tests' own are
# in test.txt); a Windows build takes them from the prefix scripts/windows/deps cross-builds
# (the toolchain files point pkg-config there) and uses their Windows backends: no X11 and no
# fontconfig, pango's Win32 font map, cairo's Win32 surface and fonts.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
# The fuzz build decodes with libmpg123 built from Debian's source with the fuzz build's
# instrumentation (tests/fuzz/mpg123/build.sh), so the note decoder's target reaches into
# it; where that can't be built, with the system's library.
if(VELMORA_FUZZ)
  set(VELMORA_FUZZ_MPG123 ${CMAKE_BINARY_DIR}/mpg123)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tests/fuzz/mpg123/build.sh ${VELMORA_FUZZ_MPG123}
                  RESULT_VARIABLE mpg123_built)
  unset(__pkg_config_checked_MPG123 CACHE)
  if(mpg123_built EQUAL 0)
    set(ENV{PKG_CONFIG_PATH} "${VELMORA_FUZZ_MPG123}/lib/pkgconfig:$ENV{PKG_CONFIG_PATH}")
    message(STATUS "libmpg123: instrumented, built from Debian's source")
  else()
    message(WARNING "libmpg123 could not be built from Debian's source (deb-src entries and "
                    "dpkg-dev are needed): the fuzz build uses the system's, uninstrumented")
  endif()
endif()
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)

if(WIN32)
  pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangowin32)
  # SDL's .pc file renames main and links SDLmain and -mwindows for every user: our entry is
  # a plain main, and the tests are console programs. Only the library itself is linked.
  set_target_properties(PkgConfig::SDL2 PROPERTIES
    INTERFACE_LINK_LIBRARIES "${SDL2_LIBDIR}/libSDL2.dll.a"
    INTERFACE_LINK_OPTIONS ""
    INTERFACE_COMPILE_OPTIONS ""
    INTERFACE_COMPILE_DEFINITIONS SDL_MAIN_HANDLED)
else()
  pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pangocairo pangoft2)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xtst xrandr)
endif()

# The SVG artwork reader is needed only where the stage movie is built (see HostTools.cmake).
if(NOT VELMORA_HOST_TOOLS_DIR)
  pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
endif()

if(VELMORA_TESTS)
  # The tests' banks at a device's rate are resampled with libsoxr; the program never links it.
  pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
  if(CMAKE_CROSSCOMPILING)
    # No GoogleTest library is packaged for the target: Debian's sources are built with it.
    set(VELMORA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    # (It names its targets GTest::gtest and GTest::gtest_main, as the installed package does.)
    add_subdirectory(${VELMORA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()
