#pragma once
// UTF-8, the form in which paths, file names and the system's messages travel inside message
// texts (TextSource::System), and the wide strings that the system's calls take: UTF-16 on
// Windows, where a character beyond the first 65536 is a pair of surrogates. Elsewhere (the
// native tests) a wide character holds any character whole; both forms are read.
#include <string>
#include <string_view>

namespace sfx {

// Text in UTF-8. A lone surrogate, which names on Windows may hold, becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// UTF-8 Text as wide characters. A byte that starts no valid sequence becomes U+FFFD.
std::wstring WideFromUtf8(std::string_view text);

}  // namespace sfx
