// Binary deltas of the copy-add kind: what sfxpack's encoder makes from two files, the installer's
// decoder turns back into the new file, piece by piece; a delta that is damaged in any way is
// refused with one message, whatever it claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "authoring/codec/copy_add_delta_encoder.h"
#include "authoring/codec/lzma_encode.h"
#include "authoring/codec/suffix_array.h"
#include "codec/copy_add_delta.h"
#include "common/failure_message.h"

// The SDK's Types.h includes <windows.h> on Windows for declarations the encoder's interface
// never uses.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <LzmaEnc.h>
#pragma pop_macro("_WIN32")

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";
constexpr std::size_t kLargestPiece = 64 << 10;

using Bytes = std::vector<uint8_t>;

Bytes Text(std::string_view text) { return {text.begin(), text.end()}; }

Bytes Noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  return bytes;
}

// Something shaped like a program: code-like runs with 32-bit addresses in them, tables of
// pointers, strings and zero padding.
Bytes ProgramLike(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes;
  while (bytes.size() < size) {
    switch (random() % 4) {
      case 0:
        for (int i = 0; i < 40; ++i) {
          const uint32_t address = 0x401000 + random() % 0x20000;
          const uint8_t op[] = {0xE8, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), 0x00, 0x8B, 0x45,
                                uint8_t(random() % 16 * 4)};
          bytes.insert(bytes.end(), std::begin(op), std::end(op));
        }
        break;
      case 1:
        for (uint32_t i = 0, base = 0x410000 + random() % 0x1000 * 16; i < 64; ++i) {
          const uint32_t pointer = base + i * 16;
          for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(pointer >> (8 * b)));
        }
        break;
      case 2: {
        const std::string_view words[] = {"Cannot open the file ", "Update complete. ", "%s: %d\n", "kernel32.dll"};
        for (int i = 0; i < 8; ++i) {
          const auto word = words[random() % 4];
          bytes.insert(bytes.end(), word.begin(), word.end());
        }
        break;
      }
      default:
        bytes.insert(bytes.end(), random() % 512, 0);
    }
  }
  bytes.resize(size);
  return bytes;
}

// A later build of Program: code inserted and removed, a block moved, addresses shifted in one
// region, and new bytes at the end.
Bytes Rebuilt(Bytes program) {
  const std::size_t size = program.size();
  const Bytes inserted = Noise(300, 7);
  program.insert(program.begin() + size / 10, inserted.begin(), inserted.end());
  program.erase(program.begin() + size * 3 / 10, program.begin() + size * 3 / 10 + 1000);
  const Bytes moved(program.begin() + size / 2, program.begin() + size / 2 + 20000);
  program.erase(program.begin() + size / 2, program.begin() + size / 2 + 20000);
  program.insert(program.begin() + size * 4 / 5 - 20000, moved.begin(), moved.end());
  for (std::size_t i = size * 6 / 10; i < size * 7 / 10; i += 97) program[i] = static_cast<uint8_t>(program[i] + 0x40);
  const Bytes tail = Noise(5000, 8);
  program.insert(program.end(), tail.begin(), tail.end());
  return program;
}

// The pieces the decoder hands out, joined; Pieces counts them.
Bytes Apply(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size, int* pieces = nullptr) {
  Bytes joined;
  ApplyCopyAddDelta(old, body, new_size, [&](std::span<const uint8_t> piece) {
    EXPECT_FALSE(piece.empty());
    EXPECT_LE(piece.size(), kLargestPiece);
    joined.insert(joined.end(), piece.begin(), piece.end());
    if (pieces != nullptr) ++*pieces;
  });
  return joined;
}

std::string ApplyFailure(std::span<const uint8_t> old, std::span<const uint8_t> body, uint64_t new_size) {
  return FailureMessage([&] { Apply(old, body, new_size); });
}

struct RoundTrip {
  const char* Name;
  Bytes Old;
  Bytes New;
};

TEST(CopyAddDelta, TheDecoderRebuildsWhatTheEncoderWasGiven) {
  const Bytes program = ProgramLike(200000, 1);
  const Bytes text = Text("The quick brown fox jumps over the lazy dog, again and again and again.");
  const RoundTrip cases[] = {
      {"both empty", {}, {}},
      {"old empty", {}, text},
      {"new empty", text, {}},
      {"one byte each", Text("a"), Text("b")},
      {"identical", program, program},
      {"unrelated", Noise(20000, 2), Noise(30000, 3)},
      {"rebuilt program", program, Rebuilt(program)},
      {"rebuilt the other way", Rebuilt(program), program},
  };
  for (const auto& c : cases) {
    const Bytes body = MakeCopyAddDelta(c.Old, c.New);
    EXPECT_EQ(Apply(c.Old, body, c.New.size()), c.New) << c.Name;
  }
  // What a delta is for: a rebuilt program costs a small part of its size.
  EXPECT_LT(MakeCopyAddDelta(program, Rebuilt(program)).size(), program.size() / 20);
  EXPECT_LT(MakeCopyAddDelta(program, program).size(), 400u);
}

#ifdef SFX_BINARY_DIR
// A real program, the natively built sfxpack, against a later build of it made by the same edits.
TEST(CopyAddDelta, ARealProgramRoundTrips) {
  std::ifstream file(SFX_BINARY_DIR "/sfxpack", std::ios::binary);
  Bytes program(std::istreambuf_iterator<char>(file), {});
  ASSERT_GT(program.size(), 300000u);
  program.resize(std::min<std::size_t>(program.size(), 512 << 10));
  const Bytes later = Rebuilt(program);
  const Bytes body = MakeCopyAddDelta(program, later);
  EXPECT_EQ(Apply(program, body, later.size()), later);
  EXPECT_LT(body.size(), program.size() / 20);
}
#endif

TEST(CopyAddDelta, ALargeResultIsHandedOutInPieces) {
  const Bytes old = ProgramLike(2 << 20, 4);
  const Bytes fresh = Rebuilt(old);
  const Bytes body = MakeCopyAddDelta(old, fresh);
  int pieces = 0;
  EXPECT_EQ(Apply(old, body, fresh.size(), &pieces), fresh);
  EXPECT_GE(pieces, static_cast<int>(fresh.size() / kLargestPiece));
}

// A body made by hand: steps of (move, copy length, add length), the difference stream as it is
// stored (see ZeroRuns) and the added bytes, each stream compressed with the given dictionary
// limit.
struct Step {
  int64_t Move;
  uint64_t Copy;
  uint64_t Add;
};

void PutU64(Bytes& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetU64(const Bytes& bytes, std::size_t offset) {
  uint64_t value = 0;
  for (int i = 8; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

// Differences in their stored form: each run of zeros as a zero and the run's length less one,
// 7 bits a byte.
Bytes ZeroRuns(const Bytes& differences) {
  Bytes runs;
  for (std::size_t i = 0; i < differences.size();) {
    if (differences[i] != 0) {
      runs.push_back(differences[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < differences.size() && differences[end] == 0) ++end;
    runs.push_back(0);
    for (uint64_t less_one = end - i - 1;; less_one >>= 7) {
      runs.push_back(static_cast<uint8_t>((less_one & 0x7F) | (less_one > 0x7F ? 0x80 : 0)));
      if (less_one <= 0x7F) break;
    }
    i = end;
  }
  return runs;
}

Bytes Compose(const std::vector<Step>& steps, const Bytes& difference_runs, const Bytes& added,
              uint32_t dictionary = kLargestDeltaWindow) {
  Bytes control;
  for (const Step& step : steps) {
    PutU64(control, static_cast<uint64_t>(step.Move));
    PutU64(control, step.Copy);
    PutU64(control, step.Add);
  }
  Bytes body;
  std::vector<Bytes> streams;
  for (const Bytes* plain : std::initializer_list<const Bytes*>{&control, &difference_runs, &added}) {
    streams.push_back(plain->empty() ? Bytes{} : EncodeLzmaData(*plain, dictionary));
    PutU64(body, streams.back().size());
    PutU64(body, plain->size());
  }
  for (const auto& stream : streams) body.insert(body.end(), stream.begin(), stream.end());
  return body;
}

TEST(CopyAddDelta, AHandMadeDeltaMovesCopiesAndAdds) {
  const Bytes old = Text("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // "3456" + 1 each, "xy", then "0123456789ABCDEFG" unchanged but for the 'C'.
  Bytes differences = {1, 1, 1, 1};
  differences.resize(4 + 17);
  differences[4 + 12] = 'c' - 'C';
  const Bytes body = Compose({{3, 4, 2}, {-7, 17, 0}}, ZeroRuns(differences), Text("xy"));
  EXPECT_EQ(Apply(old, body, 23), Text("4567xy0123456789ABcDEFG"));
}

struct Refusal {
  const char* Name;
  Bytes Old;
  Bytes Body;
  uint64_t NewSize;
};

TEST(CopyAddDelta, ADamagedDeltaIsRefused) {
  const Bytes old = ProgramLike(200000, 5);
  const Bytes fresh = Rebuilt(old);
  const Bytes sound = MakeCopyAddDelta(old, fresh);
  ASSERT_EQ(Apply(old, sound, fresh.size()), fresh);
  const Bytes ten = Text("0123456789");
  const auto changed = [&](auto&& change) {
    Bytes body = sound;
    change(body);
    return body;
  };
  const Refusal cases[] = {
      {"cut short", old, Bytes(sound.begin(), sound.end() - 1), fresh.size()},
      {"a byte after the streams", old, changed([](Bytes& b) { b.push_back(0); }), fresh.size()},
      {"shorter than its sizes", old, Bytes(sound.begin(), sound.begin() + 40), fresh.size()},
      {"new size one too small", old, sound, fresh.size() - 1},
      {"new size one too large", old, sound, fresh.size() + 1},
      {"the old file is another", Noise(old.size() / 2, 9), sound, fresh.size()},
      {"a difference byte damaged", old, changed([](Bytes& b) { b[b.size() / 2] ^= 0x55; }), fresh.size()},
      {"a stream's stored size near 2^64", old, changed([](Bytes& b) { b[23] = 0xFF; }), fresh.size()},
      {"copies past the old end", ten, Compose({{5, 6, 0}}, ZeroRuns(Bytes(6, 0)), {}), 6},
      {"moves past the old end", ten, Compose({{11, 0, 1}}, {}, Text("x")), 1},
      {"moves before the old start", ten, Compose({{2, 2, 0}, {-5, 1, 0}}, ZeroRuns(Bytes(3, 0)), {}), 3},
      {"moves by the most negative number", ten, Compose({{INT64_MIN, 1, 0}}, ZeroRuns(Bytes(1, 0)), {}), 1},
      {"copies more than the new file leaves to copy", ten,
       Compose({{0, 2, 0}, {0, 3, 0}}, ZeroRuns(Bytes(4, 0)), Text("x")), 5},
      {"adds more than the added stream holds", ten, Compose({{0, 0, 2}, {0, 0, 2}}, {}, Text("abc")), 3},
      {"steps that make nothing", ten, Compose({{0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, ZeroRuns(Bytes(1, 0)), {}), 1},
      {"a step that makes nothing, within the count", ten, Compose({{0, 0, 0}, {0, 3, 0}}, ZeroRuns(Bytes(3, 0)), {}), 3},
      {"a step that only moves", ten, Compose({{3, 0, 0}, {0, 2, 0}}, ZeroRuns(Bytes(2, 0)), {}), 2},
      {"copies and additions leave bytes unused", ten, Compose({{0, 1, 1}}, ZeroRuns(Bytes(2, 0)), Text("xy")), 4},
      {"a copy length near 2^64", ten, Compose({{0, UINT64_MAX, 1}}, ZeroRuns(Bytes(1, 0)), Text("x")), 2},
      {"a zero run longer than the copies", ten, Compose({{0, 2, 0}}, {0, 4}, {}), 2},
      {"a zero run near 2^64", ten,
       Compose({{0, 2, 0}}, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, {}), 2},
      {"a zero run's length in more than nine bytes", ten,
       Compose({{0, 1, 0}}, {0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}, {}), 1},
      {"differences after the last copy", ten, Compose({{0, 1, 0}}, {5, 7}, {}), 1},
      {"a zero run cut short by the stream's end", ten, Compose({{0, 1, 0}}, {0}, {}), 1},
      {"an empty stream stored as something", ten,
       changed([&](Bytes& b) { b = Compose({{0, 1, 0}}, ZeroRuns(Bytes(1, 0)), {}); b[32] = 5; b.insert(b.end(), 5, 0); }), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ApplyFailure(c.Old, c.Body, c.NewSize), kDamaged) << c.Name;
}

TEST(CopyAddDelta, AStreamWhoseWindowIsLargerThanTheDecoderKeepsIsRefusedBeforeAnyOutput) {
  // The window is the smaller of the stream's dictionary and its decoded size: a dictionary far
  // beyond the limit is fine for a small stream...
  // More than a piece, so that a decoder that went ahead would hand something out.
  const Bytes added = ProgramLike(kLargestPiece + 5000, 8);
  Bytes body = Compose({{0, 0, added.size()}}, {}, added);
  const std::size_t added_stream = 48 + GetU64(body, 0) + GetU64(body, 16);
  ASSERT_EQ(GetU64(body, 32), body.size() - added_stream);
  for (int i = 0; i < 4; ++i) body[added_stream + 1 + i] = static_cast<uint8_t>((1u << 30) >> (8 * i));
  EXPECT_EQ(Apply({}, body, added.size()), added);
  // ...and a stream that claims more bytes than the limit with such a dictionary is refused
  // before anything is decoded or allocated for it.
  const uint64_t claimed = uint64_t{kLargestDeltaWindow} + 1;
  for (int i = 0; i < 8; ++i) body[40 + i] = static_cast<uint8_t>(claimed >> (8 * i));
  bool handed_out = false;
  const std::string failure = FailureMessage(
      [&] { ApplyCopyAddDelta({}, body, claimed, [&](std::span<const uint8_t>) { handed_out = true; }); });
  EXPECT_EQ(failure, kDamaged);
  EXPECT_FALSE(handed_out);
}

// LZMA data of the given literal context and position bits, which sfxpack never chooses.
Bytes EncodeLzma(const Bytes& data, int literal_context, int literal_position) {
  CLzmaEncProps props;
  LzmaEncProps_Init(&props);
  props.lc = literal_context;
  props.lp = literal_position;
  props.dictSize = 1 << 16;
  props.numThreads = 1;
  Bytes out(5 + data.size() + 1024);
  SizeT written = out.size() - 5;
  SizeT props_size = 5;
  ISzAlloc allocator{[](void*, size_t size) { return size == 0 ? nullptr : std::malloc(size); },
                     [](void*, void* address) { std::free(address); }};
  EXPECT_EQ(LzmaEncode(out.data() + 5, &written, data.data(), data.size(), &props, out.data(), &props_size, 0, nullptr,
                       &allocator, &allocator),
            SZ_OK);
  out.resize(5 + written);
  return out;
}

TEST(CopyAddDelta, AStreamWhoseTablesWouldTakeMegabytesIsRefused) {
  const Bytes added = Text("added bytes");
  // The delta of one step that adds them, its added stream made anew.
  const auto with_properties = [&](int literal_context, int literal_position) {
    Bytes body = Compose({{0, 0, added.size()}}, {}, added);
    body.resize(48 + GetU64(body, 0) + GetU64(body, 16));
    const Bytes stream = EncodeLzma(added, literal_context, literal_position);
    body.insert(body.end(), stream.begin(), stream.end());
    for (int i = 0; i < 8; ++i) body[32 + i] = static_cast<uint8_t>(uint64_t{stream.size()} >> (8 * i));
    return body;
  };
  EXPECT_EQ(Apply({}, with_properties(4, 0), added.size()), added);
  EXPECT_EQ(Apply({}, with_properties(0, 4), added.size()), added);
  // Up to 6 MB of tables for each stream: refused for its properties alone.
  EXPECT_EQ(ApplyFailure({}, with_properties(8, 4), added.size()), kDamaged);
  EXPECT_EQ(ApplyFailure({}, with_properties(3, 2), added.size()), kDamaged);
}

TEST(SuffixArray, SuffixesComeInTheirSortedOrder) {
  for (const Bytes& text : {Bytes{}, Text("a"), Text("banana"), Text("abababababab"), Bytes(50, 0), Noise(300, 6),
                            ProgramLike(2000, 7)}) {
    std::vector<int32_t> expected(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) expected[i] = static_cast<int32_t>(i);
    std::sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
      return std::lexicographical_compare(text.begin() + a, text.end(), text.begin() + b, text.end());
    });
    EXPECT_EQ(SortSuffixes(text), expected) << text.size();
  }
}

}  // namespace
}  // namespace sfx
