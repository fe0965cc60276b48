/*
 * Converts between UTF-8 text and filesystem paths through char8_t strings, which the path type
 * reads and writes as UTF-8.
 */
#include "authoring/platform/utf8_path.h"

namespace sfx {
namespace {

// Copies the char8_t bytes into a plain string unchanged.
std::string Plain(const std::u8string& text) { return {text.begin(), text.end()}; }

}  // namespace

std::filesystem::path PathOfText(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOfPath(const std::filesystem::path& path) { return Plain(path.u8string()); }

std::string GenericTextOfPath(const std::filesystem::path& path) { return Plain(path.generic_u8string()); }

}  // namespace sfx
