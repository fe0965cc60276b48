#pragma once
// Separator rules for paths, which are byte strings in the system's ANSI code page. They walk
// the path character by character (LeadBytes), so that a 0x5C that ends a double-byte
// character is never taken for a backslash.
#include <string>
#include <string_view>

#include "base/lead_bytes.h"

namespace sfx {

// The last character of Text, one or two bytes; empty for the empty text.
std::string_view LastCharacter(std::string_view text, const LeadBytes& lead_bytes);

// True when the last character of Text is a backslash.
bool EndsWithBackslash(std::string_view text, const LeadBytes& lead_bytes);

// Folder with a backslash appended unless it already ends with one; the empty text gives "\".
std::string WithTrailingBackslash(std::string_view folder, const LeadBytes& lead_bytes);

// Path cut after its last backslash, which it keeps; empty when it holds none.
std::string_view FolderOfPath(std::string_view path, const LeadBytes& lead_bytes);

// File_name (without a folder) with its extension, from its last dot on, replaced by Extension
// (".log"), or Extension appended when it has none. No second byte of a double-byte character
// is a dot, so the bytes need no walk.
std::string WithExtension(std::string_view file_name, std::string_view extension);

}  // namespace sfx
