#pragma once
// What sfxpack diff does with the manifest text that DiffFolders writes, before it lands in
// the vendor's file: the language its file names need, and the vendor's own settings kept.
#include <string>
#include <string_view>

namespace sfx {

// Fresh, a manifest whose settings say "language = en", with "language = ru" instead when its
// items' folders and names do not fit code page 1252 but do fit 1251 (the installer carries
// file names in its language's code page).
std::string WithLanguageForNames(std::string fresh);

// True when Text has an "[update]" line: a manifest, however unfinished.
bool HasSettingsSection(std::string_view text);

// The settings part of Existing (everything before its first item: [update] with its keys
// and the comments among them) followed by the items of Fresh. The comment lines right
// above an item belong to it and go with it. Existing in UTF-16 comes back in UTF-8, as
// Fresh is.
std::string KeepSettings(std::string_view existing, std::string_view fresh);

}  // namespace sfx
