#pragma once
// Which programs hold a file open, as the system's Restart Manager can tell: what a user must
// close before a file in use can be changed.
#include <string>

namespace sfx {

// The names of the programs that hold the file at Path, as the system shows them ("Notepad,
// Editor"), in UTF-8; empty when the system cannot say (no Restart Manager,
// a holder it does not know, a service).
std::string ProgramsHolding(const std::wstring& path);

}  // namespace sfx
