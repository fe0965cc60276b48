#pragma once
// The addresses that a link on the installer's pages may open. They are handed to the shell,
// which starts whatever program a text names, so only a web page or a mail address is
// accepted: "http://" or "https://" with a host, or "mailto:" with an address, in printable
// ASCII without blanks, quotes, backslashes or angle brackets (percent-encoding covers any
// other character). A file, a local program or another protocol is refused.
#include <cstddef>
#include <string_view>

namespace sfx {

// Longer addresses than this are refused; browsers and the shell handle about 2 KB.
inline constexpr std::size_t kWebAddressMaximum = 2048;

bool IsWebLinkAddress(std::string_view address);

}  // namespace sfx
