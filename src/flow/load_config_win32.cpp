// The installer's load configuration. The loader binds the DLLs that the image imports before
// any of the program's code runs, searching the program's own folder first unless the image
// says otherwise; an installer typically runs from a downloads folder, where someone may have
// planted a DLL of such a name. DependentLoadFlags tells the loader (Windows 10 1607 and
// later) to take them from the system folder only; the entry restricts the program's own
// loads in the same way as its first act.
//
// The image's load configuration directory points at the object named _load_config_used,
// whose first field gives its size. The MinGW-w64 runtime defines none, and binutils 2.40 has
// no option for the flags and does not point the directory at it: the link keeps it and a
// step after the link sets the directory (src/CMakeLists.txt, cmake/set-load-config).
#include <windows.h>

#if defined(_WIN64)
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used = {
    .Size = sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64),
    .Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32,  // DependentLoadFlags
};
#else
// The 64-byte layout of 32-bit images: it reaches DependentLoadFlags (at 54) but not the safe
// exception handler table (at 64), so the image claims no such table; the linker gives a
// 32-bit GUI program's directory this size in any case.
constexpr DWORD kLoadConfigSize32 = 64;
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY32 _load_config_used = {
    .Size = kLoadConfigSize32,
    .Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32,  // DependentLoadFlags
};
#endif
