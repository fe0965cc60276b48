#pragma once
// How the folder chooser treats the folders it is given and returns. The shell's browser
// selects a folder given without its trailing backslash, but a bare drive only as its root.
#include <string>
#include <string_view>

namespace sfx {

// One trailing backslash is removed; a bare drive that remains gets its root backslash back:
// D:\Data\ -> D:\Data, D:\ -> D:\, D: -> D:\, empty -> empty.
std::wstring NormaliseInitialFolder(std::wstring_view folder);

// The chosen folder with exactly the one trailing backslash that callers rely on:
// D:\Data -> D:\Data\, D:\ -> D:\. An empty path (the shell gave none) stays empty.
std::wstring ChosenFolderResult(std::wstring_view path);

}  // namespace sfx
