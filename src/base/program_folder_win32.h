#pragma once
#include <string>

namespace sfx {

// The running module's full file name, however long.
std::wstring ModuleFileName();

// The running module's file name cut after its last backslash (so it ends with one), as a
// buffer of Buffer_size characters holds it.
std::wstring ModuleFolder(unsigned buffer_size);

// The folder of the program's own executable, determined once by the entry.
const std::wstring& ProgramFolder();
void DetermineProgramFolder();

}  // namespace sfx
