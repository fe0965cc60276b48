#include "base/web_address.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace sfx {
namespace {

// Characters with no place in a link: those that would end or split an address on a command
// line, and the backslash that a path uses.
bool IsLinkCharacter(char c) {
  const auto code = static_cast<unsigned char>(c);
  if (code <= 0x20 || code >= 0x7F) return false;
  return c != '"' && c != '\\' && c != '<' && c != '>' && c != '`' && c != '^' && c != '|' && c != '{' &&
         c != '}';
}

}  // namespace

bool IsWebLinkAddress(std::string_view address) {
  if (address.size() > kWebAddressMaximum) return false;
  if (!std::all_of(address.begin(), address.end(), IsLinkCharacter)) return false;
  static constexpr std::array<std::string_view, 2> kWebSchemes = {"http://", "https://"};
  for (std::string_view scheme : kWebSchemes) {
    if (StartsWithAscii(address, scheme)) {
      // A host must follow: "http:///x" and "http://" alone name none.
      const std::string_view rest = address.substr(scheme.size());
      return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
    }
  }
  constexpr std::string_view kMail = "mailto:";
  return StartsWithAscii(address, kMail) && address.size() > kMail.size();
}

}  // namespace sfx
