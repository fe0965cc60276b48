#pragma once
// How the folder chooser treats the folders it is given and returns. The shell's browser
// selects a folder given without its trailing backslash, but a bare drive only as its root.
// Folders are paths in the system's code page, read with its lead bytes.
#include <string>
#include <string_view>

#include "base/lead_bytes.h"

namespace sfx {

// One trailing backslash is removed; a bare drive that remains gets its root backslash back:
// D:\Data\ -> D:\Data, D:\ -> D:\, D: -> D:\, empty -> empty.
std::string NormaliseInitialFolder(std::string_view folder, const LeadBytes& lead_bytes);

// The chosen folder with exactly the one trailing backslash that callers rely on:
// D:\Data -> D:\Data\, D:\ -> D:\. An empty path (the shell gave none) stays empty.
std::string ChosenFolderResult(std::string_view path, const LeadBytes& lead_bytes);

}  // namespace sfx
