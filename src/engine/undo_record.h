#pragma once
// What a byte patch is about to overwrite in a file, kept in a file of ours beside it before
// the first write, so that a patch that fails part of the way (a full disk, a region another
// program has locked, a killed installer) can be put back: the file's length and the bytes
// under every piece that the patch writes, nothing else of the file.
//
// Layout, little-endian:
//   header, 32 bytes:
//     0  Magic     8 bytes "SFXUNDO2"
//     8  Length    64-bit: the file's length before the patch
//    16  Index     64-bit: the file's index on its volume
//    24  Volume    32-bit: the volume's serial number (with Index, the file's identity)
//    28  Reserved  32-bit, 0
//   entries, each an Offset (64-bit) and a 32-bit Size, then:
//     a stretch (Size 1 to 65536): Size bytes, what the file held at Offset;
//     single bytes (Size kUndoSingles | Count, Count 1 to 65536): Count times a 16-bit place
//       past Offset and the byte the file held there. A patch of scattered bytes (the common
//       kind) costs three bytes of record per byte, not a stretch of thirteen.
//   Entries lie within Length and may overlap: putting them back in any order gives the same
//   file.
//   end: an entry of Offset 0 and Size 0
//   Checksum, 32-bit: UndoChecksum of every byte before it; the record ends with it
//
// The record is flushed whole before the file's first byte changes, so one that is not whole
// (too short, another magic, a checksum that does not match) tells that the file was never
// written.
#include <cstdint>
#include <optional>
#include <span>

#include "base/random_access_file.h"
#include "codec/byte_patch_data.h"
#include "engine/paged_writer.h"

namespace sfx {

inline constexpr char kUndoMagic[8] = {'S', 'F', 'X', 'U', 'N', 'D', 'O', '2'};
inline constexpr std::size_t kUndoHeaderSize = 32;
inline constexpr std::size_t kUndoStretchHeaderSize = 12;
inline constexpr std::size_t kUndoChecksumSize = 4;
inline constexpr uint32_t kUndoSingles = 0x80000000u;

struct UndoHeader {
  uint64_t Length = 0;
  uint64_t Index = 0;
  uint32_t Volume = 0;
};

// Writes to Record (an empty file) what applying Patch to Target overwrites: setting its length
// to Patch's NewLength, then Pages (made from Patch). Header names the file; its Length is
// taken from Target.
void WriteUndoRecord(RandomAccessFile& target, const BytePatch& patch, PagedPatch& pages, UndoHeader header,
                     RandomAccessFile& record);

// Record's header when it is a whole record; nothing when it is not one. (A later run's way
// in: the run that wrote a record knows it whole, and the installer carries no more than it
// needs.)
std::optional<UndoHeader> ReadUndoRecord(RandomAccessFile& record);

// Puts Target back as Record, a whole record, says: its length, then every entry, a page of
// single bytes read and written once. Raises the files' failures, and "Stream read error" for
// an entry larger than a record holds or a single byte past Target's end.
// Putting back twice is as once, so a put back that failed can be tried again.
void PutBack(RandomAccessFile& record, RandomAccessFile& target);

// The checksum of Bytes, read as 32-bit little-endian words, the last one filled with zeros;
// given the checksum of what came before (a multiple of 4 bytes) as Sum, of both together.
uint32_t UndoChecksum(std::span<const uint8_t> bytes, uint32_t sum = 2166136261u);

}  // namespace sfx
