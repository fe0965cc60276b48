// Data after a PE file's image survives a rewrite of the image: it is read before, and put
// back afterwards only when the rewrite dropped it. The rewrite is played here by the
// authoring tool's resource writer, which builds the file from its sections as Windows'
// resource update does, so that the restoring step is proven on bytes: Wine's resource
// update keeps overlays, and the Windows tests under Wine cannot show a restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "authoring/package/memory_file.h"
#include "authoring/pe/pe_embed.h"
#include "base/error.h"
#include "base/little_endian.h"
#include "common/overlay_bytes.h"
#include "data/tiny_pe.inc"
#include "pe/pe_headers.h"
#include "pe/pe_overlay.h"

namespace sfx {
namespace {

using Bytes = std::vector<uint8_t>;

// A linker-made image of 4096 bytes whose last section's raw data ends the file, with a
// nonzero image checksum.
Bytes TinyPe() { return {std::begin(kTinyPe), std::end(kTinyPe)}; }

// The tiny image rewritten from its sections with one more resource: a longer image and no
// overlay.
Bytes Rewritten() {
  const std::string package = "a package that makes the resource section grow";
  return Installer(TinyPe(), Bytes(package.begin(), package.end()));
}

Bytes Joined(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

void PointCertificateDirectory(Bytes& file, uint64_t offset, uint32_t size) {
  const uint64_t field = PeHeaders(file).DirectoryOffset(kPeCertificateDirectory);
  PutU32(file, static_cast<std::size_t>(field), static_cast<uint32_t>(offset));
  PutU32(file, static_cast<std::size_t>(field) + 4, size);
}

// The image checksum computed the plain way, independently of the code under test.
uint32_t ReferenceChecksum(Bytes file) {
  const auto field = static_cast<std::size_t>(PeHeaders(file).CheckSumOffset());
  PutU32(file, field, 0);
  if (file.size() % 2 != 0) file.push_back(0);
  uint32_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 2) {
    sum += file[i] | file[i + 1] << 8;
    sum = (sum & 0xFFFF) + (sum >> 16);
  }
  return sum + static_cast<uint32_t>(file.size());
}

Bytes WithChecksum(Bytes file) {
  PutU32(file, static_cast<std::size_t>(PeHeaders(file).CheckSumOffset()), ReferenceChecksum(file));
  return file;
}

// The file that a rewrite left, after the restoring step (the same bytes when it wrote none).
Bytes Restored(const Bytes& before, const Bytes& after) {
  MemoryFile old_file(before);
  const std::optional<PeOverlay> overlay = ReadOverlay(old_file);
  if (!overlay) return after;
  MemoryFile file(after);
  if (auto restore = PlanOverlayRestore(file, *overlay)) WriteOverlayRestore(file, *overlay, *restore);
  return file.Bytes();
}

TEST(PeHeaders, FindTheOverlayAndTheCertificateTableReadingOnlyTheHeaders) {
  const Bytes overlay = PatternBytes(300'000, 5);
  Bytes file = Joined(TinyPe(), overlay);
  PointCertificateDirectory(file, 4096 + 1000, 64);
  uint64_t read = 0;
  const PeHeaders headers(file.size(), [&](uint64_t offset, std::span<uint8_t> buffer) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), buffer.size(), buffer.begin());
    read += buffer.size();
  });
  EXPECT_EQ(headers.EndOfRawData(), 4096u);
  EXPECT_EQ(headers.Directory(kPeCertificateDirectory), (PeDataDirectory{4096 + 1000, 64}));
  EXPECT_LE(read, 1024u) << "more than the headers was read";

  // The headers are the floor: a file with no section data ends its image there.
  Bytes bare = TinyPe();
  PutU16(bare, static_cast<std::size_t>(PeHeaders(bare).NumberOfSectionsOffset()), 0);
  EXPECT_EQ(PeHeaders(bare).EndOfRawData(), 1024u);
}

TEST(PeOverlay, IsReadWithTheCertificateTableOnlyWhenItLiesInTheOverlay) {
  Bytes file = Joined(TinyPe(), SignedOverlay());
  PointCertificateDirectory(file, 4096 + kTableInOverlay, kTableSize);
  MemoryFile signed_file(file);
  const auto overlay = ReadOverlay(signed_file);
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->Start, 4096u);
  EXPECT_EQ(overlay->Bytes, SignedOverlay());
  EXPECT_EQ(overlay->CertificateOffset, kTableInOverlay);
  EXPECT_EQ(overlay->CertificateSize, kTableSize);
  EXPECT_TRUE(overlay->HadChecksum);

  // The usual signed file: the certificate table is the whole overlay, from its first byte.
  Bytes usual = Joined(TinyPe(), CertificateTable());
  PointCertificateDirectory(usual, 4096, kTableSize);
  MemoryFile usual_file(usual);
  const auto table_only = ReadOverlay(usual_file);
  ASSERT_TRUE(table_only);
  EXPECT_EQ(table_only->CertificateOffset, 0u);
  EXPECT_EQ(table_only->CertificateSize, kTableSize);

  // A directory that points into the image, or runs past the end of the file, is no table in
  // the overlay.
  for (const PeDataDirectory& elsewhere :
       {PeDataDirectory{1024, 16}, PeDataDirectory{4095, kTableSize}, PeDataDirectory{4096 + kTableInOverlay, 4096}}) {
    PointCertificateDirectory(file, elsewhere.Rva, elsewhere.Size);
    MemoryFile other(file);
    EXPECT_EQ(ReadOverlay(other)->CertificateOffset, std::nullopt) << elsewhere.Rva << "+" << elsewhere.Size;
  }
}

TEST(PeOverlay, FilesWithoutOneOrThatDoNotHoldTogetherHaveNone) {
  const Bytes tiny = TinyPe();
  const auto pe_offset = GetU32(tiny, 0x3C);
  const auto section_table = static_cast<std::size_t>(PeHeaders(tiny).SectionTableOffset());
  struct Case {
    const char* why;
    std::function<Bytes()> file;
  };
  const std::vector<Case> cases = {
      {"an image that ends with its last section", [&] { return tiny; }},
      {"no PE file at all", [] { return PatternBytes(10'000, 1); }},
      {"shorter than a DOS header, with bytes after it", [] { return Bytes{'M', 'Z', 1, 2, 3}; }},
      {"PE header offset near 4 GB", [&] { auto f = Joined(tiny, PatternBytes(100, 2)); PutU32(f, 0x3C, 0xFFFFFFF0u); return f; }},
      {"section count beyond the file", [&] { auto f = Joined(tiny, PatternBytes(100, 2)); PutU16(f, pe_offset + 6, 0xFFFF); return f; }},
      {"section raw data near 4 GB", [&] { auto f = Joined(tiny, PatternBytes(100, 2)); PutU32(f, section_table + 20, 0xFFFFFF00u); return f; }},
      {"headers claimed beyond the file",
       [&] { auto f = Joined(tiny, PatternBytes(100, 2)); PutU32(f, static_cast<std::size_t>(PeHeaders(tiny).CheckSumOffset()) - 4, 0x10000); return f; }},
  };
  for (const auto& c : cases) {
    MemoryFile file(c.file());
    EXPECT_EQ(ReadOverlay(file), std::nullopt) << c.why;
  }
}

TEST(PeOverlay, IsPutBackOnlyWhenTheRewriteDroppedIt) {
  const Bytes overlay = PatternBytes(300'000, 9);
  const Bytes rewritten = Rewritten();
  ASSERT_EQ(rewritten.size() % 8, 0u);
  Bytes signed_before = Joined(TinyPe(), SignedOverlay());
  PointCertificateDirectory(signed_before, 4096 + kTableInOverlay, kTableSize);

  // The image rewritten with its last section 3 bytes shorter: its end is off the 8-byte grid
  // that the overlay kept.
  Bytes uneven = rewritten;
  const PeHeaders headers(uneven);
  const auto last_header = static_cast<std::size_t>(headers.SectionTableEnd()) - kPeSectionHeaderSize;
  PutU32(uneven, last_header + 16, headers.Sections().back().RawSize - 3);
  uneven.resize(uneven.size() - 3);

  struct Case {
    const char* why;
    Bytes before;
    Bytes after;
    Bytes expected;
  };
  const uint64_t table_after = rewritten.size() + kTableInOverlay;
  Bytes signed_expected = Joined(rewritten, SignedOverlay());
  PointCertificateDirectory(signed_expected, table_after, kTableSize);
  // The system kept the overlay but moved it, and left the directory where the table was.
  Bytes moved = Joined(rewritten, SignedOverlay());
  PointCertificateDirectory(moved, 4096 + kTableInOverlay, kTableSize);
  // The usual signed file, whose overlay is the certificate table alone.
  Bytes usual_before = Joined(TinyPe(), CertificateTable());
  PointCertificateDirectory(usual_before, 4096, kTableSize);
  Bytes usual_expected = Joined(rewritten, CertificateTable());
  PointCertificateDirectory(usual_expected, rewritten.size(), kTableSize);
  Bytes usual_moved = Joined(rewritten, CertificateTable());
  PointCertificateDirectory(usual_moved, 4096, kTableSize);
  Bytes uneven_expected = uneven;
  uneven_expected.resize(uneven.size() + 3, 0);
  const std::vector<Case> cases = {
      {"no overlay", TinyPe(), rewritten, rewritten},
      {"kept overlay", Joined(TinyPe(), overlay), Joined(rewritten, overlay), Joined(rewritten, overlay)},
      {"kept certificate table", signed_before, signed_expected, signed_expected},
      {"dropped overlay", Joined(TinyPe(), overlay), rewritten, WithChecksum(Joined(rewritten, overlay))},
      {"dropped overlay with a certificate table", signed_before, rewritten, WithChecksum(signed_expected)},
      {"kept and moved, directory left behind", signed_before, moved, WithChecksum(signed_expected)},
      {"dropped certificate table that is the whole overlay", usual_before, rewritten, WithChecksum(usual_expected)},
      {"certificate table that is the whole overlay kept and moved, directory left behind", usual_before, usual_moved,
       WithChecksum(usual_expected)},
      {"dropped after an image that ends off the grid", Joined(TinyPe(), overlay), uneven,
       WithChecksum(Joined(uneven_expected, overlay))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const Bytes restored = Restored(c.before, c.after);
    EXPECT_TRUE(restored == c.expected) << "restored " << restored.size() << " bytes, expected " << c.expected.size();
    if (c.before.size() > 4096) {
      const Bytes overlay_head(c.before.begin() + 4096, c.before.begin() + 4096 + std::min<std::ptrdiff_t>(64, c.before.size() - 4096));
      EXPECT_EQ(Occurrences(restored, overlay_head), 1u);
    }
    // Once restored, the file keeps its overlay through another round.
    EXPECT_TRUE(Restored(c.before, restored) == restored);
  }
}

TEST(PeOverlay, ARewrittenFileThatDoesNotHoldTogetherIsRefused) {
  MemoryFile before(Joined(TinyPe(), PatternBytes(1000, 3)));
  const auto overlay = ReadOverlay(before);
  ASSERT_TRUE(overlay);
  Bytes broken = Rewritten();
  broken[0] = 'X';
  MemoryFile after(broken);
  try {
    PlanOverlayRestore(after, *overlay);
    ADD_FAILURE() << "accepted";
  } catch (const Error& failure) {
    EXPECT_EQ(failure.Message(), "Invalid PE file: no DOS header");
  }
  EXPECT_TRUE(after.Bytes() == broken);
}

}  // namespace
}  // namespace sfx
