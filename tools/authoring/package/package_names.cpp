/*
 * Decodes a loaded package's stored texts into UTF-8, taking the code page from its Language
 * field.
 */
#include "authoring/package/package_names.h"

#include "authoring/platform/code_page.h"

namespace sfx {

uint32_t TextCodePage(const TUpdateFile& update) {
  return update.Language == 0 ? kCodePageCyrillic : kCodePageWestern;
}

std::string TextOf(const TUpdateFile& update, std::string_view bytes) {
  return DecodeFromCodePage(bytes, TextCodePage(update));
}

std::string NameOf(const TUpdateFile& update, std::string_view bytes) {
  // Names use ShownUtf8 instead whenever NamesUtf8 is nonzero.
  return update.NamesUtf8 != 0 ? ShownUtf8(bytes) : TextOf(update, bytes);
}

}  // namespace sfx
