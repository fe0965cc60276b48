# Cross-compiles the Windows build with MinGW-w64. SFX_MINGW_ARCH (set by the toolchain file
# that includes this one) is i686 for the shipped 32-bit installer or x86_64 for the 64-bit
# test build. The posix-thread compilers build everything: the win32-thread ones lack
# std::mutex, which GoogleTest needs. The installer alone is linked by the win32-thread
# compiler (see src/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${SFX_MINGW_ARCH})

set(_prefix ${SFX_MINGW_ARCH}-w64-mingw32)
find_program(CMAKE_C_COMPILER ${_prefix}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${_prefix}-g++-posix)
find_program(CMAKE_RC_COMPILER ${_prefix}-windres)
find_program(SFX_WIN32_THREAD_CXX ${_prefix}-g++-win32)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER OR NOT CMAKE_RC_COMPILER OR NOT SFX_WIN32_THREAD_CXX)
  message(FATAL_ERROR "MinGW-w64 ${SFX_MINGW_ARCH} compilers not found: run scripts/setup")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# ctest runs the Windows test programs through Wine's loader for the build's architecture.
# Debian keeps the 64-bit loader off the PATH, beside the 32-bit one.
if(SFX_MINGW_ARCH STREQUAL "x86_64")
  find_program(SFX_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH REQUIRED)
else()
  find_program(SFX_WINE wine REQUIRED)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${SFX_WINE})
