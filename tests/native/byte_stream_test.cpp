// Exact reads and writes of the byte streams.
#include <gtest/gtest.h>

#include "common/failure_message.h"

#include <cstdint>
#include <limits>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "base/error.h"

namespace sfx {
namespace {

// The bytes hold 1 and -2 as little-endian int32 values, then one byte 7. A two-byte read with one
// byte left fails and keeps Position at 8, so that byte can still be read.
TEST(ByteStreams, ReadsAreExactAndAShortReadMovesNothing) {
  const std::vector<uint8_t> bytes = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 7};
  ByteReader reader(bytes);
  EXPECT_EQ(reader.ReadI32(), 1);
  EXPECT_EQ(reader.ReadI32(), -2);
  uint8_t two[2] = {};
  EXPECT_EQ(FailureMessage([&] { reader.ReadExact(two, 2); }), "Stream read error");
  EXPECT_EQ(reader.Position(), 8u);
  reader.ReadExact(nullptr, 0);  // a read of 0 bytes does nothing
  EXPECT_EQ(reader.ReadU8(), 7);
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(FailureMessage([&] { reader.ReadU8(); }), "Stream read error");
}

TEST(ByteStreams, LengthsNearTheLimitAreCheckedBeforeAnythingIsTouched) {
  const std::vector<uint8_t> bytes(16, 0);
  ByteReader reader(bytes);
  reader.Skip(4);
  // Each count is more than the 12 bytes left after the skip. SIZE_MAX and SIZE_MAX - 3 would wrap
  // past zero if added to the position 4, and after every failure the position is still 4.
  const std::size_t limits[] = {13, std::numeric_limits<std::size_t>::max(),
                                std::numeric_limits<std::size_t>::max() - 3, 0x7FFFFFFF};
  for (std::size_t count : limits) {
    EXPECT_EQ(FailureMessage([&] { reader.Take(count); }), "Stream read error") << count;
    EXPECT_EQ(reader.Position(), 4u);
  }
  EXPECT_EQ(reader.Take(12).size(), 12u);  // exact fit
  // Seeking to 17 in 16 bytes fails in the same way as a short read.
  EXPECT_EQ(FailureMessage([&] { ByteReader(bytes).Seek(17); }), "Stream read error");
}

TEST(ByteStreams, CountedStringsRefuseNegativeAndOverlongLengths) {
  // The counted string is an int32 count followed by the text "abc". The count -1 is negative, 4
  // asks for one byte more than is there, and INT32_MAX asks for far more; each must fail.
  for (int32_t length : {-1, 4, INT32_MAX}) {
    ByteWriter w;
    w.WriteI32(length);
    w.WriteText("abc");
    ByteReader reader(w.Bytes());
    EXPECT_EQ(FailureMessage([&] { reader.ReadCountedString(); }), "Stream read error") << length;
  }
  ByteWriter w;
  // An empty counted string reads back as empty right after a non-empty one.
  w.WriteCountedString("abc");
  w.WriteCountedString("");
  ByteReader reader(w.Bytes());
  EXPECT_EQ(reader.ReadCountedString(), "abc");
  EXPECT_EQ(reader.ReadCountedString(), "");
}

TEST(ByteStreams, WritesAreLittleEndianAndANegativeCountFails) {
  ByteWriter w;
  w.WriteU16(0x0102);
  w.WriteU32(0x03040506);
  w.WriteU64(0x0708090A0B0C0D0Eull);
  EXPECT_EQ(w.Bytes(), (std::vector<uint8_t>{2, 1, 6, 5, 4, 3, 0xE, 0xD, 0xC, 0xB, 0xA, 9, 8, 7}));
  // The failed write adds nothing: the size stays at the 14 bytes above, as the check after the
  // empty write shows.
  EXPECT_EQ(FailureMessage([&] { w.Write("x", -1); }), "Stream write error");
  w.Write(nullptr, 0);
  EXPECT_EQ(w.Size(), 14u);
}

TEST(ByteStreams, AllocationFailureIsOutOfMemory) {
  // A vector of SIZE_MAX bytes cannot be made, and OutOfMemoryAsError reports that failure as the
  // Error "Out of memory".
  EXPECT_EQ(FailureMessage([] {
              OutOfMemoryAsError([] { return std::vector<uint8_t>(std::numeric_limits<std::size_t>::max()); });
            }),
            "Out of memory");
}

TEST(Failures, EveryKindOfAllocationFailureReadsOutOfMemory) {
  // MessageOf shows bad_alloc, bad_array_new_length and this string length_error as "Out of
  // memory". It shows an Error by its own message and any other exception by its what().
  const std::vector<std::pair<std::exception_ptr, std::string>> cases = {
      {std::make_exception_ptr(std::bad_alloc()), "Out of memory"},
      {std::make_exception_ptr(std::bad_array_new_length()), "Out of memory"},
      {std::make_exception_ptr(std::length_error("basic_string::_M_create")), "Out of memory"},
      {std::make_exception_ptr(Error("Stream read error")), "Stream read error"},
      {std::make_exception_ptr(std::runtime_error("other")), "other"},
  };
  for (const auto& [thrown, shown] : cases) {
    try {
      std::rethrow_exception(thrown);
    } catch (const std::exception& failure) {
      EXPECT_EQ(MessageOf(failure), shown);
    }
    // Inside OutOfMemoryAsError an allocation failure becomes the Error the item actions catch.
    bool as_error = shown == "Out of memory" || shown == "Stream read error";
    // Only allocation failures and Errors come out of OutOfMemoryAsError as an Error. The
    // runtime_error passes through unchanged and is caught by the second handler.
    try {
      OutOfMemoryAsError([&] { std::rethrow_exception(thrown); });
      ADD_FAILURE() << "nothing thrown";
    } catch (const Error& failure) {
      EXPECT_TRUE(as_error) << shown;
      EXPECT_EQ(failure.Message(), shown);
    } catch (const std::exception&) {
      EXPECT_FALSE(as_error) << shown;
    }
  }
}

}  // namespace
}  // namespace sfx
