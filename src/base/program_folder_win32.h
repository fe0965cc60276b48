#pragma once
#include <string>

namespace sfx {

// The running module's full file name, however long.
std::string ModuleFileName();

// The running module's file name cut after its last backslash (so it ends with one).
std::string ModuleFolder(unsigned buffer_size);

// The folder of the program's own executable, determined once by the entry.
const std::string& ProgramFolder();
void DetermineProgramFolder();

}  // namespace sfx
