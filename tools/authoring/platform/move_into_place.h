#pragma once
// The last step of writing a file whole: the finished file takes the place of the old one in
// one step. Paths are the system's narrow paths (the ANSI code page on Windows), as given on
// the command line.
#include <string>

namespace sfx {

// Moves From over To, replacing To. The empty text when done, else the system's reason.
std::string MoveIntoPlace(const std::string& from, const std::string& to);

}  // namespace sfx
