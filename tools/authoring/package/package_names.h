#pragma once
// The texts of a loaded package as UTF-8, for listings and for finding files: most are in the
// code page of its language, while its folder and file names are UTF-8 when the package says
// so (NamesUtf8, for names that no one code page holds).
#include <cstdint>
#include <string>
#include <string_view>

#include "package/update_file.h"

namespace sfx {

// The code page of Update's texts: 1251 for Russian (Language 0), else 1252.
uint32_t TextCodePage(const TUpdateFile& update);

// A text of Update other than a name (the product, a caption, the author...) as UTF-8.
std::string TextOf(const TUpdateFile& update, std::string_view bytes);

// A name of Update (DefaultDir, or an item's OriginName, UpdateName or Path) as UTF-8; a byte
// that is no part of a UTF-8 character in a package of UTF-8 names comes out as U+FFFD.
std::string NameOf(const TUpdateFile& update, std::string_view bytes);

}  // namespace sfx
