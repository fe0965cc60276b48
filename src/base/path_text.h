#pragma once
// Separator rules for paths, which are wide strings (UTF-16 on Windows): a backslash is always
// a separator there, whatever the letters around it.
#include <string>
#include <string_view>

namespace sfx {

// True when Text ends with a backslash.
bool EndsWithBackslash(std::wstring_view text);

// Folder with a backslash appended unless it already ends with one; the empty text gives "\".
std::wstring WithTrailingBackslash(std::wstring_view folder);

// Path cut after its last backslash, which it keeps; empty when it holds none.
std::wstring_view FolderOfPath(std::wstring_view path);

// File_name (without a folder) with its extension, from its last dot on, replaced by Extension
// (".log"), or Extension appended when it has none.
std::wstring WithExtension(std::wstring_view file_name, std::wstring_view extension);

}  // namespace sfx
