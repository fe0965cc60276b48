/*
 * Turns a run journal into bytes and back, refusing any input that does not hold together. The
 * writer lays down the magic, the two flag bytes and the entry count. For each entry it then
 * writes four counted strings and a twelve-byte identity, and finally appends a little-endian
 * FNV-1a checksum of all of it. The reader checks that checksum before parsing anything and turns
 * every read failure into the one damage message. IsTemporaryName decides which new and old file
 * names a read journal may hold.
 */
#include "engine/run_journal.h"

#include "base/append_bytes.h"
#include "base/byte_reader.h"
#include "base/error.h"
#include "base/fnv1a.h"
#include "base/little_endian.h"

namespace sfx {
namespace {

constexpr std::string_view kMagic = "sfxjrnl3";
constexpr std::string_view kSystemCodePageMagic = "sfxjrnl2";
// Four lengths and the new file's identity.
constexpr std::size_t kSmallestEntry = 4 * 4 + 8 + 4;
constexpr std::size_t kChecksumSize = 8;

[[noreturn]] void Damaged() { throw Error("The journal of an interrupted update is damaged"); }

void PutCounted(std::vector<uint8_t>& out, std::string_view text) {
  uint8_t length[4];
  PutU32(length, 0, static_cast<uint32_t>(text.size()));
  AppendBytes(out, length);
  AppendBytes(out, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool IsHexDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
  if (name.size() < 4 || !name.starts_with("sfx")) return false;
  const std::string_view extension = name.substr(name.size() - 4);
  if (extension != ".tmp" && extension != ".old") return false;
  // For "sfx1a-2b.tmp" (12 characters) the middle is the 5 characters "1a-2b", which the dash
  // splits into two runs of lowercase hex digits.
  const std::string_view middle = name.substr(3, name.size() - 7);
  const std::size_t dash = middle.find('-');
  return dash != std::string_view::npos && IsHexDigits(middle.substr(0, dash)) && IsHexDigits(middle.substr(dash + 1));
}

std::vector<uint8_t> WriteRunJournal(const RunJournal& journal) {
  std::vector<uint8_t> out(kMagic.begin(), kMagic.end());
  out.push_back(journal.Backup);
  out.push_back(journal.Committed);
  uint8_t count[4];
  PutU32(count, 0, static_cast<uint32_t>(journal.Entries.size()));
  AppendBytes(out, count);
  for (const JournalEntry& entry : journal.Entries) {
    PutCounted(out, entry.Folder);
    PutCounted(out, entry.Name);
    PutCounted(out, entry.NewName);
    PutCounted(out, entry.OldName);
    uint8_t identity[12];
    PutU32(identity, 0, static_cast<uint32_t>(entry.NewIndex));
    // The 64-bit index goes as its low 32 bits first, then its high 32 bits.
    PutU32(identity, 4, static_cast<uint32_t>(entry.NewIndex >> 32));
    PutU32(identity, 8, entry.NewVolume);
    AppendBytes(out, identity);
  }
  const uint64_t checksum = Fnv1a64(out);
  for (std::size_t i = 0; i < kChecksumSize; ++i) out.push_back(static_cast<uint8_t>(checksum >> (8 * i)));
  return out;
}

RunJournal ReadRunJournal(std::span<const uint8_t> bytes) {
  // The smallest journal, one with no entries, is 22 bytes: 8 of magic, 2 flags, 4 of count and 8
  // of checksum.
  if (bytes.size() < kMagic.size() + 2 + 4 + kChecksumSize) Damaged();
  const std::span<const uint8_t> body = bytes.first(bytes.size() - kChecksumSize);
  uint64_t checksum = 0;
  for (std::size_t i = 0; i < kChecksumSize; ++i) checksum |= uint64_t{bytes[body.size() + i]} << (8 * i);
  if (checksum != Fnv1a64(body)) Damaged();
  try {
    ByteReader reader(body);
    const std::string magic = reader.ReadText(kMagic.size());
    // Either form is read, but only the older one marks its folder and file names as being in the
    // system's code page.
    if (magic != kMagic && magic != kSystemCodePageMagic) Damaged();
    RunJournal journal;
    journal.SystemCodePageNames = magic == kSystemCodePageMagic;
    journal.Backup = reader.ReadU8();
    journal.Committed = reader.ReadU8();
    const uint32_t count = reader.ReadU32();
    // Every entry takes its four lengths and an identity at least: a count beyond that is
    // damage, found before anything is allocated.
    if (count > reader.Remaining() / kSmallestEntry) Damaged();
    journal.Entries.resize(count);
    for (JournalEntry& entry : journal.Entries) {
      entry.Folder = reader.ReadCountedString();
      entry.Name = reader.ReadCountedString();
      entry.NewName = reader.ReadCountedString();
      entry.OldName = reader.ReadCountedString();
      entry.NewIndex = reader.ReadU64();
      entry.NewVolume = reader.ReadU32();
      if (!entry.NewName.empty() && !IsTemporaryName(entry.NewName)) Damaged();
      if (!entry.OldName.empty() && !IsTemporaryName(entry.OldName)) Damaged();
    }
    // Bytes left over after the last entry are damage too.
    if (!reader.AtEnd()) Damaged();
    return journal;
  } catch (const Error&) {
    Damaged();
  }
}

}  // namespace sfx
