#pragma once
// The registry of interface texts addressed by index. Its entries hold both variants of a text
// enciphered; a lookup deciphers the variant of the current interface language every time, so
// no plain text is ever kept. Entries are only appended, so an index stays valid until the
// interface module shuts down.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

struct TGUI_STRING {
  std::string RussianText;  // enciphered
  std::string EnglishText;  // enciphered
  uint8_t Enciphered = 0;   // 1 when both variants are enciphered
};

class TGuiStrings {
 public:
  int32_t Register(std::string_view russian, std::string_view english);
  bool IsIndex(int32_t index) const;
  std::string Get(int32_t index) const;
  // Releases every entry with its texts and frees the list.
  void Release();

 private:
  std::vector<TGUI_STRING> entries_;
};

// Makes Registry (not owned) the one that the functions below use; none with nullptr. The
// interface module installs the registry it owns at start-up and takes it back at shutdown,
// so the registry is released in the module's order, whatever order static objects end in.
void InstallGuiStrings(TGuiStrings* registry);

// With no registry installed, registering gives -1 and every lookup the empty text.
// Appends an entry for two enciphered texts and returns its index; equal entries are not
// looked for.
int32_t RegisterGuiString(std::string_view russian, std::string_view english);
bool IsGuiStringIndex(int32_t index);
// The entry's text in the current interface language, deciphered; the empty text for an index
// that is negative or not below the number of entries.
std::string GetGuiString(int32_t index);

}  // namespace sfx
