#pragma once
// The journal of an all-or-nothing run: written, flushed and moved into place in the
// destination before the first file changes, removed once the last has. A run that is killed
// or loses power in between leaves it, and the next run on that destination reads it first to
// put every file back to one version.
//
//   offset  size  field
//   0       8     "sfxjrnl3" ("sfxjrnl2": an older installer's, with the same fields)
//   8       1     backup: 1 when the old files become ".bak" copies
//   9       1     committed: 1 once every file is in place (only the old ones are left to go)
//   10      4     entry count, little-endian
//   14      ...   the entries, each four counted strings (32-bit length, then the bytes):
//                   the item's folder and file name, in UTF-8 ("sfxjrnl2": in the system's
//                   code page) (the target is found from them as the run found it, with the
//                   same checks),
//                   the name of the new file beside the target (empty for a deletion),
//                   the name that the old file is moved aside to (empty when there was none),
//                 then the new file's identity: its index on its volume (64-bit) and the
//                 volume's serial number (32-bit), zeros for a deletion
//   end-8   8     FNV-1a of everything before, little-endian
//
// Only names of our own making may stand for the new and the old files: a journal lies in a
// folder that others may write, so the reader refuses any other name.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace sfx {

struct JournalEntry {
  std::string Folder;   // the item's Path, in UTF-8
  std::string Name;     // the item's OriginName, in UTF-8
  std::string NewName;  // in the target's folder; empty: the target is deleted
  std::string OldName;  // in the target's folder; empty: no file stood there
  // The new file's identity: where no file stood, going back removes the file at the target's
  // name only when it is this one, never a file that someone else has put there since.
  uint64_t NewIndex = 0;
  uint32_t NewVolume = 0;
  bool operator==(const JournalEntry&) const = default;
};

struct RunJournal {
  uint8_t Backup = 0;
  uint8_t Committed = 0;
  // An older installer's journal ("sfxjrnl2"): Folder and Name are in the system's code page,
  // as that installer read them. Written journals are always of the current form.
  bool SystemCodePageNames = false;
  std::vector<JournalEntry> Entries;
  bool operator==(const RunJournal&) const = default;
};

inline constexpr std::string_view kJournalName = "sfxpatch.journal";

std::vector<uint8_t> WriteRunJournal(const RunJournal& journal);

// Raises "The journal of an interrupted update is damaged" for bytes that do not hold
// together (cut, a checksum that differs, a new or old file name that is not one of ours).
RunJournal ReadRunJournal(std::span<const uint8_t> bytes);

// A name of our own making for a file beside a target: "sfx", hex digits, "-", hex digits,
// ".tmp" (new files) or ".old" (files moved aside).
bool IsTemporaryName(std::string_view name);

}  // namespace sfx
