# Shared body of the mingw toolchain files: compilers, search roots and pkg-config, all
# pointed at Debian's mingw-w64 and at the libraries scripts/windows/deps cross-builds.
#
# The libraries' prefix comes from -DVELMORA_WINDOWS_PREFIX=..., else from the environment
# variable of that name, else from asking scripts/windows/deps (which builds nothing then).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_WINDOWS_ARCH})
set(VELMORA_MINGW_TRIPLET ${VELMORA_WINDOWS_ARCH}-w64-mingw32)

# The -posix flavour: std::thread and std::mutex need the winpthreads threading model.
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLET}-windres)

if(NOT VELMORA_WINDOWS_PREFIX AND DEFINED ENV{VELMORA_WINDOWS_PREFIX})
  set(VELMORA_WINDOWS_PREFIX "$ENV{VELMORA_WINDOWS_PREFIX}")
endif()
if(NOT VELMORA_WINDOWS_PREFIX)
  execute_process(
    COMMAND "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/deps" --prefix ${VELMORA_WINDOWS_ARCH}
    OUTPUT_VARIABLE VELMORA_WINDOWS_PREFIX
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE deps_status)
  if(NOT deps_status EQUAL 0)
    message(FATAL_ERROR "scripts/windows/deps --prefix ${VELMORA_WINDOWS_ARCH} failed")
  endif()
endif()
if(NOT EXISTS "${VELMORA_WINDOWS_PREFIX}/lib/pkgconfig")
  message(FATAL_ERROR "No Windows libraries at ${VELMORA_WINDOWS_PREFIX}: "
                      "run scripts/windows/deps ${VELMORA_WINDOWS_ARCH} first")
endif()
set(VELMORA_WINDOWS_PREFIX "${VELMORA_WINDOWS_PREFIX}" CACHE PATH
    "Prefix of the cross-built Windows libraries (scripts/windows/deps --prefix ARCH)")
# try_compile projects read this file again; hand them the prefix rather than asking the
# script once more for each check.
set(ENV{VELMORA_WINDOWS_PREFIX} "${VELMORA_WINDOWS_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMORA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "/usr/${VELMORA_MINGW_TRIPLET}" "${VELMORA_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only the cross-built .pc files: the build machine's own (Linux) ones must never leak in.
set(ENV{PKG_CONFIG_LIBDIR} "${VELMORA_WINDOWS_PREFIX}/lib/pkgconfig:${VELMORA_WINDOWS_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

