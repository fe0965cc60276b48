#pragma once
// The lead bytes of the double-byte code pages as Windows reports them (GetCPInfo), so that
// native tests read paths as a Japanese, Chinese or Korean system does. The Windows code page
// test checks these tables against the system's.
#include <initializer_list>

#include "base/lead_bytes.h"

namespace sfx {

inline constexpr std::initializer_list<unsigned> kDoubleByteCodePages = {932, 936, 949, 950};

// Any other code page is single-byte.
inline LeadBytes KnownLeadBytes(unsigned code_page) {
  switch (code_page) {
    case 932: return LeadBytes({{0x81, 0x9F}, {0xE0, 0xFC}});
    case 936:
    case 949:
    case 950: return LeadBytes({{0x81, 0xFE}});
    default: return LeadBytes();
  }
}

}  // namespace sfx
