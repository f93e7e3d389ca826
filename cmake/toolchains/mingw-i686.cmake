# Cross-compiles for 32-bit Windows (the build we ship) with Debian's mingw-w64 compilers.
set(VELMORA_WINDOWS_ARCH i686)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake")
