#pragma once
// How the system splits a path's bytes into characters. In the double-byte code pages (932,
// 936, 949, 950) a lead byte and the byte after it form one character, and that second byte
// may be 0x5C: then it is part of the character and not a backslash. A single-byte code page
// has no lead bytes. Every scan for separators walks characters with this rule.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace sfx {

class LeadBytes {
 public:
  struct Range {
    uint8_t First;
    uint8_t Last;
  };

  // A single-byte code page.
  LeadBytes() = default;
  // The lead-byte ranges as the system reports them for its code page (inclusive).
  explicit LeadBytes(std::initializer_list<Range> ranges);

  void AddRange(Range range);
  bool IsLead(char c) const { return lead_[static_cast<unsigned char>(c)]; }
  bool operator==(const LeadBytes&) const = default;

  // Bytes of the character that starts at Position: two for a lead byte with a byte after it.
  // The system joins a lead byte with whatever byte follows, so this does too.
  std::size_t CharSize(std::string_view text, std::size_t position) const {
    return IsLead(text[position]) && position + 1 < text.size() ? 2 : 1;
  }

 private:
  std::array<bool, 256> lead_{};
};

}  // namespace sfx
