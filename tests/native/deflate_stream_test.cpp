// Deflate streams taken apart and put together again: whatever settings an encoder used, the
// stream comes back bit for bit from its content and coding; what is not a whole stream is
// not taken; a coding that does not hold together is refused with one message.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "codec/deflate_stream.h"
#include "codec/seven_bit_numbers.h"
#include "common/deflated_bytes.h"
#include "common/failure_message.h"

namespace sfx {
namespace {

constexpr const char* kDamaged = "The update data is damaged";

std::vector<uint8_t> Rewritten(const DeflateParts& parts) {
  std::vector<uint8_t> stream;
  WriteDeflateStream(parts.Content, parts.Coding, stream);
  return stream;
}

TEST(DeflateStream, EveryEncodersStreamComesBackBitForBit) {
  std::vector<uint8_t> noise(20000);
  std::mt19937 random(3);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  const std::vector<uint8_t> text = ChangeLogText(300);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> inputs = {
      {"text", text}, {"noise", noise}, {"empty", {}}, {"one letter", std::vector<uint8_t>(100000, 'a')},
      {"short", {'h', 'i'}}};
  const std::pair<const char*, DeflateSettings> settings[] = {
      {"stored", {.Level = 0}},
      {"fastest", {.Level = 1}},
      {"default", {}},
      {"best", {.Level = 9}},
      {"Huffman codes only", {.Strategy = Z_HUFFMAN_ONLY}},
      {"runs only", {.Strategy = Z_RLE}},
      {"fixed codes", {.Strategy = Z_FIXED}},
      {"small window and memory", {.Level = 9, .WindowBits = 9, .MemoryLevel = 1}},
  };
  for (const auto& [input_name, input] : inputs) {
    for (const auto& [settings_name, each] : settings) {
      SCOPED_TRACE(std::string(input_name) + ", " + settings_name);
      const std::vector<uint8_t> stream = Deflated(input, each);
      std::vector<uint8_t> followed = stream;
      followed.insert(followed.end(), {0x12, 0x34, 0x56, 0x78});  // what comes after the stream in a file
      DeflateParts parts;
      ASSERT_EQ(ReadDeflateStream(followed, SIZE_MAX, parts), DeflateRead::Read);
      EXPECT_EQ(parts.Content, input);
      EXPECT_EQ(parts.StreamSize, stream.size());
      EXPECT_EQ(Rewritten(parts), stream);
    }
  }
}

// What zlib never writes but other encoders may: bits that fill a byte set, and a length of
// 258 by code 284 rather than its own. A coding that asks for them is read back from the
// stream it makes.
TEST(DeflateStream, TheRareWaysOfSayingAThingAreKept) {
  const std::vector<uint8_t> content(300, 'z');
  std::vector<uint8_t> coding = {0b010};  // a block of fixed codes, not the final one
  PutNumber(coding, 1);                   // one literal
  PutNumber(coding, 257);                 // a match of 258 by code 284
  PutNumber(coding, 0);                   // at distance 1
  PutNumber(coding, 0);                   // no literals
  PutNumber(coding, 0);                   // the block's end, after 36 bits
  coding.push_back(0b001);                // the final block, stored: 39 bits so far
  coding.push_back(1);                    // the one bit up to the byte boundary, set
  PutNumber(coding, 41);                  // the stored length
  coding.push_back(0);                    // no bits after the stored bytes
  std::vector<uint8_t> stream;
  WriteDeflateStream(content, coding, stream);
  DeflateParts parts;
  ASSERT_EQ(ReadDeflateStream(stream, SIZE_MAX, parts), DeflateRead::Read);
  EXPECT_EQ(parts.Content, content);
  EXPECT_EQ(parts.Coding, coding);
  EXPECT_EQ(Rewritten(parts), stream);
}

TEST(DeflateStream, WhatIsNotAWholeStreamIsNotTaken) {
  const std::vector<uint8_t> stream = Deflated(ChangeLogText(40));
  std::vector<uint8_t> reserved_type = stream;
  reserved_type[0] |= 0b110;
  const std::vector<uint8_t> cases[] = {
      {},                                                   // nothing
      {stream.begin(), stream.begin() + 1},                 // cut after its header
      {stream.begin(), stream.end() - 1},                   // cut before its last byte
      reserved_type,                                        // block type 3
      {0x01, 0x05, 0x00, 0xFA, 0xFF},                       // stored length not matching its complement
      {0x01, 0x05, 0x00, 0xFA},                             // stored sizes cut short
      {0x03, 0x02, 0x00, 0x00},                             // a fixed-code match before any byte
  };
  for (const std::vector<uint8_t>& bytes : cases) {
    DeflateParts parts;
    EXPECT_EQ(ReadDeflateStream(bytes, SIZE_MAX, parts), DeflateRead::NotDeflate) << bytes.size();
  }
}

TEST(DeflateStream, AStreamThatHoldsMoreThanTheRoomIsTooLarge) {
  const std::vector<uint8_t> text = ChangeLogText(40);
  const std::vector<uint8_t> stream = Deflated(text);
  DeflateParts parts;
  ASSERT_EQ(ReadDeflateStream(stream, SIZE_MAX, parts), DeflateRead::Read);
  const std::size_t taken_apart = parts.Content.size() + parts.Coding.size();
  EXPECT_EQ(ReadDeflateStream(stream, taken_apart / 2, parts), DeflateRead::TooLarge);
  EXPECT_EQ(ReadDeflateStream(stream, taken_apart + 300, parts), DeflateRead::Read);
  // A stream of a megabyte of zeros is a kilobyte: the room, not the stream, bounds the memory.
  const std::vector<uint8_t> zeros = Deflated(std::vector<uint8_t>(1 << 20, 0), {.Level = 9});
  EXPECT_EQ(ReadDeflateStream(zeros, 100000, parts), DeflateRead::TooLarge);
}

TEST(DeflateStream, ACodingThatDoesNotHoldTogetherIsRefused) {
  const std::vector<uint8_t> text = ChangeLogText(10);
  DeflateParts parts;
  ASSERT_EQ(ReadDeflateStream(Deflated(text), SIZE_MAX, parts), DeflateRead::Read);
  const auto changed = [&](auto change) {
    std::vector<uint8_t> coding = parts.Coding;
    change(coding);
    return coding;
  };
  std::vector<uint8_t> stored_too_long = {1, 0};
  PutNumber(stored_too_long, 70000);
  const struct {
    const char* Why;
    std::vector<uint8_t> Content, Coding;
  } cases[] = {
      {"no coding", text, {}},
      {"block type 3", text, {7}},
      {"the coding cut short", text, changed([](auto& c) { c.pop_back(); })},
      {"a byte left over", text, changed([](auto& c) { c.push_back(0); })},
      {"content left over", [&] { auto more = text; more.push_back('!'); return more; }(), parts.Coding},
      {"content missing", {text.begin(), text.end() - 1}, parts.Coding},
      {"more code length codes than there are", text, changed([](auto& c) { c[3] = 16; })},
      {"a stored block over 65535 bytes", std::vector<uint8_t>(70000), stored_too_long},
      {"filling bits that do not fit", {}, {3, 0, 0, 0xFF}},
      {"a match before any byte", {'a', 'a', 'a'}, {3, 0, 1, 0, 0}},
      {"a match longer than 258", std::vector<uint8_t>(300, 'a'), {3, 1, 255, 2, 0, 0, 0, 0}},
  };
  for (const auto& each : cases) {
    std::vector<uint8_t> stream;
    EXPECT_EQ(FailureMessage([&] { WriteDeflateStream(each.Content, each.Coding, stream); }), kDamaged) << each.Why;
  }
}

}  // namespace
}  // namespace sfx
