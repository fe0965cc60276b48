# The 64-bit test build, for hosts that cannot run 32-bit programs.
set(SFX_MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
