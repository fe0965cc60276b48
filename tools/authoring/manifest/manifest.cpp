/*
 * Turns the bytes of a manifest into a Manifest. ManifestUtf8 first brings UTF-8 or UTF-16 input
 * to UTF-8 text. Parser::Split then cuts that text into sections of key/value entries, and Parse
 * reads the single [update] section and then each [item] section in file order. Every failed check
 * throws an Error whose message carries the source and line through ManifestMessage, so reading
 * stops at the first problem. ReadSettings must run before any item is read, because it picks the
 * code page that Encode, Key and EncodeNames convert to; once all items are in,
 * CheckBlocksAreWhole checks their order and EncodeNames settles one encoding for every name.
 */
#include "authoring/manifest/manifest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <map>

#include "authoring/codec/delta_encode.h"
#include "authoring/pe/installer_identity.h"
#include "authoring/pe/resource_type_names.h"
#include "authoring/platform/code_page.h"
#include "authoring/platform/content_hash.h"
#include "base/error.h"
#include "base/text.h"
#include "base/utf8_text.h"
#include "base/web_address.h"
#include "engine/target_path.h"
#include "package/update_file.h"

namespace sfx {
namespace {

// One "key = value" line of a section, kept with its line number so that later checks can point at
// it.
struct Entry {
  std::string Key;
  std::string Value;  // UTF-8, blanks at both ends removed
  int Line = 0;
};

// A header and the entries that follow it up to the next header; Line is the header's own line,
// which messages about a missing key use.
struct Section {
  std::string Name;
  int Line = 0;
  std::vector<Entry> Entries;
};

// Each action takes its own keys besides the common ones, and needs some of them; a key of
// another action is a mistake worth naming.
struct ActionKind {
  std::string_view Name;
  int32_t Code;
  // Keys lists what this action accepts beyond kCommonItemKeys; Required is the subset that must
  // appear, checked only after foreign keys have been refused.
  std::vector<std::string_view> Keys;
  std::vector<std::string_view> Required;
};

// A function-local static, so the table is built on first use and shared afterwards; "delete" and
// "run" have no keys of their own and accept only the common ones.
const std::array<ActionKind, 6>& Actions() {
  static const std::array<ActionKind, 6> actions = {{
      {"resources", ActionResourcePatch, {"put", "delete", "compress", "result-hash"}, {}},
      {"bytes", ActionBytePatch, {"from", "to", "compress", "result-hash"}, {"from", "to"}},
      {"replace", ActionReplaceFile, {"data", "compress", "result-hash"}, {"data"}},
      {"delete", ActionDeleteFile, {}, {}},
      {"run", ActionRunFile, {}, {}},
      {"delta", ActionRebuildFile, {"from", "to", "method", "block", "result-hash"}, {"from", "to"}},
  }};
  return actions;
}

// ReadItem accepts a key only when it is here or in the action's Keys.
constexpr std::array<std::string_view, 5> kCommonItemKeys = {"folder", "name", "action", "check-size", "source-hash"};

// Where Text stops being UTF-8 (a lead byte without its continuation bytes, or a byte that
// leads nothing), or npos.
std::size_t NonUtf8At(std::string_view text) {
  // The width comes from the lead byte alone: 0xxxxxxx is 1 byte, 110xxxxx is 2, 1110xxxx is 3 and
  // 11110xxx is 4; a continuation byte (10xxxxxx) or 0xF8 and above in the lead position gives 0.
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t width = lead < 0x80            ? 1
                              : (lead & 0xE0) == 0xC0 ? 2
                              : (lead & 0xF0) == 0xE0 ? 3
                              : (lead & 0xF8) == 0xF0 ? 4
                                                      : 0;
    // At is below the size here, so the subtraction cannot wrap; for "A\xC3", at 1 the width is 2
    // but only 1 byte is left, so 1 is returned.
    if (width == 0 || width > text.size() - at) return at;
    for (std::size_t k = 1; k < width; ++k) {
      if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return at;
    }
    at += width;
  }
  return std::string_view::npos;
}

// A manifest saved in a Windows code page fails on its first letter beyond ASCII: the byte
// says more than "not valid UTF-8" does.
std::string TextProblem(std::string_view text, const Error& failure) {
  // When this scan finds nothing wrong but the conversion still failed, the converter's own
  // message is passed on.
  const std::size_t at = NonUtf8At(text);
  if (at == std::string_view::npos) return failure.Message();
  char byte[8];
  // For "\xC0A" this gives "the byte 0xC0 is not UTF-8: ..."; the buffer holds the four characters
  // plus the terminator.
  std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(static_cast<unsigned char>(text[at])));
  return "the byte " + std::string(byte) + " is not UTF-8: save the manifest as UTF-8 (or as UTF-16)";
}

int LineAt(std::string_view text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// UTF-16 text after its byte order mark, as UTF-8.
std::string FromUtf16(std::string_view bytes, bool big_endian, const std::string& source) {
  const std::string encoding = big_endian ? "UTF-16 (big-endian)" : "UTF-16 (little-endian)";
  if (bytes.size() % 2 != 0) {
    throw Error(
        ManifestMessage(source, 0, "the manifest is " + encoding + " text of an odd number of bytes: its end is cut off"));
  }
  // Builds one code unit in the given byte order: the little-endian bytes 0x41 0x00 give 0x0041.
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first);
  };
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Counts newlines as units are read, so the line in a surrogate or zero message matches the
  // numbering Split later gives the converted text.
  int line = 1;
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    const char16_t code = unit(at);
    const bool high = code >= 0xD800 && code <= 0xDBFF;
    const bool low = code >= 0xDC00 && code <= 0xDFFF;
    // A lone low surrogate, or a high one that is last or not followed by a low one, is refused.
    // D83D DE00 is a pair and passes; D83D 0041 throws with 0xD83D.
    if (low || (high && (at + 2 >= bytes.size() || unit(at + 2) < 0xDC00 || unit(at + 2) > 0xDFFF))) {
      char number[8];
      std::snprintf(number, sizeof number, "0x%04X", static_cast<unsigned>(code));
      throw Error(ManifestMessage(source, line, "the manifest is " + encoding + " text with an unpaired surrogate (" +
                                                    number + "): it is damaged"));
    }
    // A zero unit is refused for the same reason ManifestUtf8 refuses a zero byte in UTF-8 input.
    if (code == 0) throw Error(ManifestMessage(source, line, "the manifest is " + encoding + " text with a zero character"));
    if (code == '\n') ++line;
    text.push_back(code);
    // Its low half was checked above: both halves are appended together, and the loop steps past
    // the low half.
    if (high) {
      text.push_back(unit(at + 2));
      at += 2;
    }
  }
  return Utf16ToUtf8(text);
}

class Parser {
 public:
  explicit Parser(std::string source) : source_(std::move(source)) {}

  // Parses once: manifest_ is moved out at the end, so a Parser is not meant for a second call.
  // The code page must be set before items are read, so [update] is found first wherever it stands
  // in the file.
  Manifest Parse(std::string_view bytes) {
    const std::string text = ManifestUtf8(bytes, source_);
    const std::vector<Section> sections = Split(text);
    const Section* settings = nullptr;
    for (const auto& section : sections) {
      if (section.Name != "update") continue;
      // Points at the second [update], the first being kept.
      if (settings != nullptr) Fail(section.Line, "the section [update] is given twice");
      settings = &section;
    }
    if (settings == nullptr) Fail(0, "the section [update] is missing");
    manifest_.Source = source_;
    manifest_.SettingsLine = settings->Line;
    ReadSettings(*settings);
    for (const auto& section : sections) {
      if (section.Name == "item") manifest_.Items.push_back(ReadItem(section));
    }
    // Block order is checked on the finished item list, and names are encoded last because
    // EncodeNames must see every name before it chooses one form for all of them.
    CheckBlocksAreWhole();
    EncodeNames();
    return std::move(manifest_);
  }

 private:
  // Marked noreturn, so callers dereference right after a failed check (as language->Value in
  // ReadSettings does) without testing again.
  [[noreturn]] void Fail(int line, const std::string& problem) const {
    throw Error(ManifestMessage(source_, line, problem));
  }

  std::vector<Section> Split(std::string_view text) {
    // A UTF-8 byte order mark, which some editors write, is no part of the first line.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<Section> sections;
    int line_number = 0;
    while (!text.empty()) {
      // When there is no '\n', find gives npos and min makes the last line run to the end of the
      // text.
      const std::size_t end = std::min(text.find('\n'), text.size());
      const std::string_view line = Trim(text.substr(0, end));
      // Removing end + 1 would run past the end of a last line without a newline; min stops at the
      // text's size.
      text.remove_prefix(std::min(end + 1, text.size()));
      ++line_number;
      // Blank and '#' lines are skipped but still counted, so line numbers stay those of the file.
      if (line.empty() || line.front() == '#') continue;
      if (line.front() == '[') {
        // The line is not empty here; "[" alone ends with '[' and fails, while "[]" passes and
        // gives an empty name that the next check refuses.
        if (line.back() != ']') Fail(line_number, "a section header must end with ']'");
        // Drops the brackets and trims inside them, so "[ item ]" names item.
        std::string name(Trim(line.substr(1, line.size() - 2)));
        if (name != "update" && name != "item") {
          Fail(line_number, "unknown section [" + name + "] (the sections are [update] and [item])");
        }
        sections.push_back({std::move(name), line_number, {}});
        continue;
      }
      const std::size_t equals = line.find('=');
      if (equals == std::string_view::npos) Fail(line_number, "expected \"key = value\"");
      std::string key(Trim(line.substr(0, equals)));
      if (key.empty()) Fail(line_number, "a key is missing before '='");
      if (sections.empty()) Fail(line_number, "the key \"" + key + "\" stands before any section");
      sections.back().Entries.push_back({std::move(key), std::string(Trim(line.substr(equals + 1))), line_number});
    }
    return sections;
  }

  // The entries of Section by key, each key at most once (apart from those in Repeatable),
  // and only the keys Allowed; Kind names the section in messages.
  std::multimap<std::string, const Entry*> Collect(const Section& section, std::initializer_list<std::string_view> allowed,
                                                   std::initializer_list<std::string_view> repeatable,
                                                   const std::string& kind) const {
    // A multimap because "put" and "delete" may repeat; entries with equal keys keep their
    // insertion order.
    std::multimap<std::string, const Entry*> entries;
    for (const Entry& entry : section.Entries) {
      if (std::find(allowed.begin(), allowed.end(), entry.Key) == allowed.end()) {
        Fail(entry.Line, "unknown key \"" + entry.Key + "\" in " + kind);
      }
      // The first occurrence of a key always passes; a second is refused unless the key is
      // repeatable.
      if (entries.count(entry.Key) != 0 && std::find(repeatable.begin(), repeatable.end(), entry.Key) == repeatable.end()) {
        Fail(entry.Line, "the key \"" + entry.Key + "\" is given twice");
      }
      // Stores pointers into section.Entries, which stay valid while Parse's sections vector
      // lives.
      entries.emplace(entry.Key, &entry);
    }
    return entries;
  }

  // For a repeatable key this gives only the first entry; callers use it for single keys.
  static const Entry* Find(const std::multimap<std::string, const Entry*>& entries, const std::string& key) {
    const auto found = entries.find(key);
    return found == entries.end() ? nullptr : found->second;
  }

  // Converts to manifest_.CodePage, so this only gives meaningful results after ReadSettings has
  // set it; since Fail never returns, the catch needs no return.
  std::string Encode(const Entry& entry) const {
    try {
      return EncodeToCodePage(entry.Value, manifest_.CodePage);
    } catch (const Error& failure) {
      Fail(entry.Line, "\"" + entry.Key + "\": " + TextProblem(entry.Value, failure));
    }
  }

  // An absent key gives an empty string; a present one must be encodable.
  std::string Text(const std::multimap<std::string, const Entry*>& entries, const std::string& key) const {
    const Entry* entry = Find(entries, key);
    return entry == nullptr ? std::string() : Encode(*entry);
  }

  std::optional<ManifestFile> FileOf(const std::multimap<std::string, const Entry*>& entries, const std::string& key) const {
    const Entry* entry = Find(entries, key);
    if (entry == nullptr) return std::nullopt;
    // An absent file key is fine, but a present one with an empty value is refused.
    if (entry->Value.empty()) Fail(entry->Line, "\"" + key + "\" names no file");
    return ManifestFile{entry->Value, entry->Line};
  }

  // Decimal, or hexadecimal after "0x"; between Low and High.
  int64_t Number(std::string_view text, int line, int64_t low, int64_t high, const std::string& what) const {
    int base = 10;
    std::string_view digits = text;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
      base = 16;
      digits.remove_prefix(2);
    }
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < low || value > high) {
      Fail(line, "bad " + what + " \"" + std::string(text) + "\": a number from " + std::to_string(low) + " to " +
                     std::to_string(high) + " is expected");
    }
    return value;
  }

  void ReadSettings(const Section& section) {
    const auto entries = Collect(section,
                                 {"language", "product", "destination", "caption", "button", "document",
                                  "document-file", "picture", "author", "mail", "web", "web-label", "web-address", "icon",
                                  "company", "product-version", "description", "copyright", "all-or-nothing"},
                                 {}, "[update]");
    const Entry* language = Find(entries, "language");
    // The language comes first because every Text call below encodes to the code page chosen here.
    if (language == nullptr) Fail(section.Line, "[update] has no \"language\" (ru or en)");
    if (language->Value == "ru") {
      manifest_.Settings.Language = 0;
      manifest_.CodePage = kCodePageCyrillic;
    } else if (language->Value == "en") {
      manifest_.Settings.Language = 1;
      manifest_.CodePage = kCodePageWestern;
    } else {
      Fail(language->Line, "unknown language \"" + language->Value + "\" (ru or en)");
    }
    UpdateSource& settings = manifest_.Settings;
    settings.ProjectName = Text(entries, "product");
    settings.DefaultDir = Utf8(entries, "destination");  // a name: EncodeNames decides its encoding
    settings.FormCaption = Text(entries, "caption");
    settings.ButtonCaption = Text(entries, "button");
    settings.AutorName = Text(entries, "author");
    settings.AutorMail = Text(entries, "mail");
    settings.AutorWWW = Text(entries, "web");
    // Picture is kept as a path; the file is read later.
    manifest_.Picture = FileOf(entries, "picture");

    ReadWebLabel(entries);
    ReadIdentity(entries);

    // "no" leaves the setting out of the package, which then installs as one from before it.
    if (const Entry* all_or_nothing = Find(entries, "all-or-nothing")) {
      if (all_or_nothing->Value == "yes") {
        settings.AllOrNothing = 1;
      } else if (all_or_nothing->Value != "no") {
        Fail(all_or_nothing->Line, "unknown \"all-or-nothing\" value \"" + all_or_nothing->Value + "\" (yes or no)");
      }
    }

    // "document" and "document-file" must come together: each one alone is refused, pointing at
    // the one that is given.
    const Entry* document = Find(entries, "document");
    manifest_.Document = FileOf(entries, "document-file");
    if (document != nullptr) {
      if (document->Value == "license") {
        settings.DocumentType = 0;
      } else if (document->Value == "guide") {
        settings.DocumentType = 1;
      } else {
        Fail(document->Line, "unknown document type \"" + document->Value + "\" (license or guide)");
      }
      if (!manifest_.Document) Fail(document->Line, "\"document\" is given without \"document-file\"");
    } else if (manifest_.Document) {
      Fail(manifest_.Document->Line, "\"document-file\" is given without \"document\" (license or guide)");
    }
  }

  // The link label at the foot of the installer's pages: "web-address" makes it open a page
  // (showing "web-label", or the address when there is none), "web-label = none" hides it.
  void ReadWebLabel(const std::multimap<std::string, const Entry*>& entries) {
    // Four cases: "none" hides the label and forbids an address; an empty label is refused; a
    // label without an address is refused; an address is checked, and a label given with it is
    // encoded to the code page.
    const Entry* label = Find(entries, "web-label");
    const Entry* address = Find(entries, "web-address");
    UpdateSource& settings = manifest_.Settings;
    if (label != nullptr && label->Value == "none") {
      if (address != nullptr) Fail(address->Line, "\"web-address\" is given with \"web-label = none\", which hides the label");
      settings.WebLabelHidden = 1;
      return;
    }
    if (label != nullptr && label->Value.empty()) {
      Fail(label->Line, "\"web-label\" is empty: give the label's text, or none to hide the label");
    }
    if (address == nullptr) {
      if (label != nullptr) Fail(label->Line, "\"web-label\" needs \"web-address\", the address it opens");
      return;
    }
    // The installer hands the address to the shell, which would also start a program or open
    // a file: only a web page or a mail address may stand here, and the installer checks again.
    if (!IsWebLinkAddress(address->Value)) {
      Fail(address->Line, "bad \"web-address\" \"" + address->Value +
                              "\": an http:// or https:// address with a host, or a mailto: address, is expected "
                              "(printable ASCII without blanks, quotes or backslashes; percent-encode other characters)");
    }
    // The address passed IsWebLinkAddress above and is stored unconverted; only the label's text
    // goes through the code page.
    settings.WebAddress = address->Value;
    if (label != nullptr) settings.WebLabel = Encode(*label);
  }

  // A text that any character may fill, checked to be UTF-8: the version information's (UTF-16
  // there), and folder and file names before EncodeNames.
  std::string Utf8(const std::multimap<std::string, const Entry*>& entries, const std::string& key) const {
    const Entry* entry = Find(entries, key);
    if (entry == nullptr) return {};
    try {
      Utf8ToUtf16(entry->Value);
    } catch (const Error& failure) {
      Fail(entry->Line, "\"" + key + "\": " + TextProblem(entry->Value, failure));
    }
    return entry->Value;
  }

  // "product" is read here a second time as UTF-8, while ReadSettings stored it converted to the
  // code page as ProjectName.
  void ReadIdentity(const std::multimap<std::string, const Entry*>& entries) {
    ManifestIdentity& identity = manifest_.Identity;
    identity.Icon = FileOf(entries, "icon");
    identity.ProductName = Utf8(entries, "product");
    identity.CompanyName = Utf8(entries, "company");
    identity.FileDescription = Utf8(entries, "description");
    identity.LegalCopyright = Utf8(entries, "copyright");
    const Entry* version = Find(entries, "product-version");
    if (version == nullptr) {
      for (const char* key : {"company", "description", "copyright"}) {
        if (const Entry* entry = Find(entries, key)) {
          Fail(entry->Line, "\"" + std::string(key) + "\" is version information, which needs \"product-version\"");
        }
      }
      return;
    }
    // Per the message, one to four dot-separated numbers from 0 to 65535; the text and its numbers
    // are both kept.
    const auto numbers = ParseVersionNumbers(version->Value);
    if (!numbers) {
      Fail(version->Line, "bad \"product-version\" \"" + version->Value +
                              "\": one to four numbers from 0 to 65535 with dots between them are expected, e.g. 2.1.0.7");
    }
    identity.ProductVersion = version->Value;
    identity.Version = *numbers;
  }

  ManifestItem ReadItem(const Section& section) {
    // Only "put" and "delete" may be repeated within an item.
    const auto entries = Collect(section,
                                 {"folder", "name", "action", "check-size", "data", "from", "to", "put", "delete",
                                  "compress", "method", "block", "source-hash", "result-hash"},
                                 {"put", "delete"}, "[item]");
    ManifestItem item;
    item.Line = section.Line;
    // The installer joins folders with backslashes; a vendor on Linux writes slashes. Names stay
    // UTF-8 until EncodeNames has seen them all.
    item.Folder = Utf8(entries, "folder");
    std::replace(item.Folder.begin(), item.Folder.end(), '/', '\\');
    const Entry* name = Find(entries, "name");
    // Fail never returns, so name is not null past this line; the slash check below reads its raw
    // value before the UTF-8 check.
    if (name == nullptr || name->Value.empty()) Fail(section.Line, "[item] has no \"name\"");
    // Folder slashes are turned into backslashes, but any slash or backslash in a name is refused.
    if (name->Value.find_first_of("/\\") != std::string::npos) {
      Fail(name->Line, "\"name\" is a file name, not a path: its folder goes into \"folder\"");
    }
    item.Name = Utf8(entries, "name");
    // The installer refuses an item that could reach outside the destination folder; better
    // to hear it now than from every user's log.
    const PathLookups lookups{[] { return std::wstring(L"C:\\Windows\\System32"); },
                              [] { return std::wstring(L"C:\\Setup\\"); }};
    try {
      ResolveContainedTargetPath(L"C:\\Product\\", WideFromUtf8(item.Folder), WideFromUtf8(item.Name), lookups);
    } catch (const Error&) {
      // Points at the folder's line when a folder is given, else at the name's.
      const Entry* folder = Find(entries, "folder");
      Fail(folder != nullptr ? folder->Line : name->Line,
           "the item reaches outside the destination folder (a macro, \"..\" above it, a drive or a network path), "
           "which the installer refuses");
    }

    const Entry* action = Find(entries, "action");
    if (action == nullptr) Fail(section.Line, "[item] has no \"action\" (resources, bytes, replace, delete, run or delta)");
    const auto& actions = Actions();
    const auto kind = std::find_if(actions.begin(), actions.end(), [&](const ActionKind& a) { return a.Name == action->Value; });
    if (kind == actions.end()) {
      Fail(action->Line, "unknown action \"" + action->Value + "\" (resources, bytes, replace, delete, run or delta)");
    }
    item.Action = kind->Code;
    // Every key must be common or this action's: "data" in a bytes item, or "method" in anything
    // but a delta item, fails here.
    for (const auto& [key, entry] : entries) {
      const bool common = std::find(kCommonItemKeys.begin(), kCommonItemKeys.end(), key) != kCommonItemKeys.end();
      if (!common && std::find(kind->Keys.begin(), kind->Keys.end(), key) == kind->Keys.end()) {
        Fail(entry->Line, "\"" + key + "\" does not belong to a " + action->Value + " item");
      }
    }
    // A missing required key is reported at the [item] header, since no line holds it.
    for (std::string_view key : kind->Required) {
      if (Find(entries, std::string(key)) == nullptr) {
        Fail(section.Line, "a " + action->Value + " item needs \"" + std::string(key) + "\"");
      }
    }
    item.Data = FileOf(entries, "data");
    item.From = FileOf(entries, "from");
    item.To = FileOf(entries, "to");

    // "from" is accepted only for bytes items; otherwise the value is a size from 0 to 0x7FFFFFFF,
    // so it fits int32_t.
    if (const Entry* check = Find(entries, "check-size")) {
      if (check->Value == "from") {
        if (item.Action != ActionBytePatch) Fail(check->Line, "\"check-size = from\" needs a bytes item");
        item.CheckSizeOfFrom = true;
      } else {
        item.CheckSize = static_cast<int32_t>(Number(check->Value, check->Line, 0, 0x7FFFFFFF, "size"));
      }
    }

    // Without "compress", Compress keeps its default of false.
    if (const Entry* compress = Find(entries, "compress")) {
      if (compress->Value != "lzma" && compress->Value != "none") {
        Fail(compress->Line, "unknown \"compress\" value \"" + compress->Value + "\" (lzma or none)");
      }
      item.Compress = compress->Value == "lzma";
    }
    // The name must match one in kDeltaMethods; without "method", DeltaMethod stays empty.
    if (const Entry* method = Find(entries, "method")) {
      const auto known = std::find_if(kDeltaMethods.begin(), kDeltaMethods.end(),
                                      [&](const DeltaMethodName& m) { return m.Name == method->Value; });
      if (known == kDeltaMethods.end()) Fail(method->Line, "unknown \"method\" \"" + method->Value + "\" (" + kDeltaMethodList + ")");
      item.DeltaMethod = known->Method;
    }
    if (const Entry* block = Find(entries, "block")) {
      if (block->Value.empty()) Fail(block->Line, "\"block\" names no block");
      // The block is one stream for all its files, coded its own way.
      if (const Entry* method = Find(entries, "method")) {
        // max points at whichever of the two lines comes later, the one that made the pair.
        Fail(std::max(block->Line, method->Line), "\"method\" does not go with \"block\": a block's files are coded together");
      }
      item.Block = block->Value;
      item.BlockLine = block->Line;
    }
    if (const Entry* hash = Find(entries, "source-hash")) {
      item.SourceHash = Hash(*hash);
      item.SourceHashLine = hash->Line;
    }
    if (const Entry* hash = Find(entries, "result-hash")) {
      item.ResultHash = Hash(*hash);
      item.ResultHashLine = hash->Line;
    }

    for (const auto& [key, entry] : entries) {
      if (key == "put") item.Resources.push_back(ReadResource(*entry, true));
      if (key == "delete") item.Resources.push_back(ReadResource(*entry, false));
    }
    std::stable_sort(item.Resources.begin(), item.Resources.end(),
                     [](const ManifestResource& a, const ManifestResource& b) { return a.Line < b.Line; });
    // A resources item with neither put nor delete would change nothing.
    if (item.Action == ActionResourcePatch && item.Resources.empty()) {
      Fail(section.Line, "a resources item needs at least one \"put\" or \"delete\"");
    }
    return item;
  }

  // The installer takes a block's items as one run of items: any other item between two of them
  // would change files between the reading of the old versions and the writing of the new.
  void CheckBlocksAreWhole() const {
    // Maps each block name to its most recently seen member; a later member is accepted only when
    // that member is the item just before it. With A (block x), B (no block or block y), C (block
    // x), at C the last member is A, not B, so it fails.
    std::map<std::string, const ManifestItem*> last_member;
    for (std::size_t i = 0; i < manifest_.Items.size(); ++i) {
      const ManifestItem& item = manifest_.Items[i];
      if (item.Block.empty()) continue;
      const auto [last, first] = last_member.try_emplace(item.Block, &item);
      // When first is false an earlier member exists, so i is at least 1 and i - 1 is valid; Items
      // no longer grows, so the pointers stay valid.
      if (!first && last->second != &manifest_.Items[i - 1]) {
        Fail(item.BlockLine, "block \"" + item.Block + "\" is split: its items must follow one another, but other "
                             "items stand between this one and its item at line " + std::to_string(last->second->Line));
      }
      // Records the newest member, so the next one is compared with it and not with the block's
      // first member.
      last->second = &item;
    }
  }

  // The installer reads names in its language's code page, as every installer does, unless the
  // package says they are UTF-8: then a current installer reads names that no one code page
  // holds (Latin, Cyrillic and Japanese in one update). All the names take one form, so that a
  // package holds no mix.
  void EncodeNames() {
    UpdateSource& settings = manifest_.Settings;
    // Covers the destination and every item's folder and name: one name outside the code page,
    // such as a Japanese name in a ru manifest, leaves them all UTF-8.
    std::vector<std::string*> names = {&settings.DefaultDir};
    for (ManifestItem& item : manifest_.Items) {
      names.push_back(&item.Folder);
      names.push_back(&item.Name);
    }
    const auto fits = [&](const std::string* name) { return FitsCodePage(*name, manifest_.CodePage); };
    if (!std::all_of(names.begin(), names.end(), fits)) {
      settings.NamesUtf8 = 1;
      return;
    }
    // Reached only when every name fits, so the conversion is expected to succeed for each one.
    for (std::string* name : names) *name = EncodeToCodePage(*name, manifest_.CodePage);
  }

  std::vector<uint8_t> Hash(const Entry& entry) const {
    // Per the message, 64 hexadecimal digits make the 32-byte hash.
    auto hash = ParseSha256Text(entry.Value);
    if (!hash) Fail(entry.Line, "bad \"" + entry.Key + "\": a SHA-256 hash of 64 hexadecimal digits is expected");
    return std::move(*hash);
  }

  // Blank-separated words; a word in double quotes may hold blanks and is always a text.
  struct Word {
    std::string Text;
    bool Quoted = false;
  };

  // A quoted word runs to the next quote, with no escapes; a quote inside an unquoted word stays
  // part of it. `10 "my data" 1033 file.bin` gives four words, the second one quoted.
  std::vector<Word> Words(const Entry& entry) const {
    std::vector<Word> words;
    std::string_view rest = entry.Value;
    while (!(rest = Trim(rest)).empty()) {
      if (rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) Fail(entry.Line, "a quoted word has no closing '\"'");
        // `""` gives an empty quoted word, which Key refuses.
        words.push_back({std::string(rest.substr(1, close - 1)), true});
        rest.remove_prefix(close + 1);
      } else {
        std::size_t end = 0;
        while (end < rest.size() && !IsBlank(rest[end])) ++end;
        words.push_back({std::string(rest.substr(0, end)), false});
        rest.remove_prefix(end);
      }
    }
    return words;
  }

  // An unquoted all-digit word is a number from 1 to 65535 (0 is refused); an unquoted type known
  // to ResourceTypeNumber becomes its number; anything else, including every quoted word (so "10"
  // in quotes stays text), is a text in the code page of at most 65535 bytes.
  ResourceKeySource Key(const Word& word, const Entry& entry, bool is_type) const {
    const std::string what = is_type ? "resource type" : "resource name";
    if (word.Text.empty()) Fail(entry.Line, "an empty " + what);
    if (!word.Quoted) {
      if (std::all_of(word.Text.begin(), word.Text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return static_cast<uint16_t>(Number(word.Text, entry.Line, 1, 0xFFFF, what));
      }
      if (is_type) {
        if (const auto number = ResourceTypeNumber(word.Text)) return *number;
      }
    }
    std::string text;
    try {
      text = EncodeToCodePage(word.Text, manifest_.CodePage);
    } catch (const Error& failure) {
      Fail(entry.Line, what + " \"" + word.Text + "\": " + TextProblem(word.Text, failure));
    }
    if (text.size() > 0xFFFF) Fail(entry.Line, "the " + what + " is longer than 65535 bytes");
    return text;
  }

  ManifestResource ReadResource(const Entry& entry, bool put) const {
    const std::vector<Word> words = Words(entry);
    // "put" has a data file as its fourth word; "delete" stops at the language.
    const std::size_t expected = put ? 4 : 3;
    if (words.size() != expected) {
      Fail(entry.Line, put ? "\"put\" takes a type, a name, a language and a data file"
                           : "\"delete\" takes a type, a name and a language");
    }
    ManifestResource resource;
    resource.Line = entry.Line;
    resource.Type = Key(words[0], entry, true);
    resource.Name = Key(words[1], entry, false);
    // The language is 0 to 0xFFFF, in decimal or hex such as 0x0409.
    resource.Language = static_cast<uint16_t>(Number(words[2].Text, entry.Line, 0, 0xFFFF, "language"));
    // The data path is kept as written; it is checked only when the package is built.
    if (put) resource.Data = ManifestFile{words[3].Text, entry.Line};
    return resource;
  }

  std::string source_;
  Manifest manifest_;
};

}  // namespace

std::string ManifestMessage(const std::string& source, int line, const std::string& problem) {
  return line > 0 ? source + ":" + std::to_string(line) + ": " + problem : source + ": " + problem;
}

// Uses a fresh Parser for each call, since Parse moves its result out.
Manifest ParseManifest(std::string_view text, const std::string& source) { return Parser(source).Parse(text); }

std::string ManifestUtf8(std::string_view bytes, const std::string& source) {
  // Each byte order mark is tried longest first: UTF-32's little-endian one begins with UTF-16's.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    throw Error(ManifestMessage(source, 0, "the manifest is UTF-32 text: save it as UTF-8 (or as UTF-16)"));
  }
  // Only the two-byte UTF-16 mark is removed here; a UTF-8 mark passes through and Split drops it.
  if (bytes.starts_with("\xFF\xFE")) return FromUtf16(bytes.substr(2), false, source);
  if (bytes.starts_with("\xFE\xFF")) return FromUtf16(bytes.substr(2), true, source);
  // No text holds a zero byte; UTF-16 without a byte order mark holds one in every ASCII letter.
  if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
    throw Error(ManifestMessage(source, LineAt(bytes, zero),
                                "a zero byte: the manifest looks like UTF-16 text without a byte order mark; save it as UTF-8"));
  }
  // UTF-8 validity is not checked here: Encode and Utf8 check each value as they read it, naming
  // the bad byte.
  return std::string(bytes);
}

}  // namespace sfx
