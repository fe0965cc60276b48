#include "codec/deflate_stream.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/append_bytes.h"
#include "codec/damaged_data.h"
#include "codec/deflate_codes.h"
#include "codec/seven_bit_numbers.h"

namespace sfx {
namespace {

// One pass over a stream's blocks that either reads the stream and writes down its content and
// coding, or reads a content and coding and writes the stream. Each step of the format is
// walked once for both ways, so that the two cannot disagree. A step that goes wrong fails the
// walk: reading, the stream is no deflate stream (or holds more than the room), and the walk
// stops at its next check; writing, the coding is damaged, and the walk stops at once.
class DeflateWalk {
 public:
  DeflateWalk(std::span<const uint8_t> stream, std::size_t room, DeflateParts& parts)
      : reading_(true), stream_in_(stream), room_(room), parts_(&parts) {}
  DeflateWalk(std::span<const uint8_t> content, std::span<const uint8_t> coding, std::vector<uint8_t>& stream,
              std::size_t largest)
      : reading_(false), content_in_(content), coding_in_(coding), stream_out_(&stream),
        stream_end_(stream.size() + std::min(largest, SIZE_MAX - stream.size())) {}

  DeflateRead Walk() {
    for (bool final = false; !final && Ok();) {
      const uint32_t header = Field(3);
      final = (header & 1) != 0;
      switch (header >> 1) {
        case 0: StoredBlock(); break;
        case 1: FixedBlock(); break;
        case 2: DynamicBlock(); break;
        default: Fail();
      }
    }
    RestOfByte();
    if (!reading_ && (!content_in_.empty() || !coding_in_.empty())) Fail();
    if (Ok()) stream_size_ = stream_at_;
    return status_;
  }

  std::size_t StreamSize() const { return stream_size_; }

 private:
  bool Ok() const { return status_ == DeflateRead::Read; }

  void Fail(DeflateRead why = DeflateRead::NotDeflate) {
    if (!reading_) ThrowDamagedData();
    if (Ok()) status_ = why;
  }

  // Count bits of the stream: reading, the next ones (zeros past its end); writing, Value's.
  uint32_t StreamBits(int count, uint32_t value) {
    if (!reading_) {
      bits_ |= value << held_;
      for (held_ += count; held_ >= 8; held_ -= 8, bits_ >>= 8) {
        if (stream_out_->size() == stream_end_) Fail();
        stream_out_->push_back(static_cast<uint8_t>(bits_));
      }
      return value;
    }
    while (held_ < count) {
      if (stream_at_ == stream_in_.size()) {
        Fail();
        return 0;
      }
      bits_ |= uint32_t{stream_in_[stream_at_++]} << held_;
      held_ += 8;
    }
    value = bits_ & ((1u << count) - 1);
    bits_ >>= count;
    held_ -= count;
    return value;
  }

  uint8_t CodingByte() {
    if (coding_in_.empty()) Fail();
    const uint8_t byte = coding_in_.front();
    coding_in_ = coding_in_.subspan(1);
    return byte;
  }

  // A field of Count bits that the coding keeps as one byte.
  uint32_t Field(int count) {
    if (reading_) {
      const uint32_t value = StreamBits(count, 0);
      parts_->Coding.push_back(static_cast<uint8_t>(value));
      return value;
    }
    const uint8_t value = CodingByte();
    if (value >> count != 0) Fail();
    return StreamBits(count, value);
  }

  // The bits up to the next byte boundary: reading, those left of the byte taken last (fewer
  // than 8, as a byte is taken only when its bits are needed); writing, those that fill the
  // byte begun last.
  void RestOfByte() { Field(reading_ ? held_ : (8 - held_) & 7); }

  // A number that the coding keeps: reading, Value, written down; writing, the coding's next.
  uint64_t Number(uint64_t value) {
    if (reading_) {
      PutNumber(parts_->Coding, value);
      return value;
    }
    return ReadNumber(coding_in_);
  }

  // A symbol of Code: reading, the stream's next; writing, Symbol, put in the stream.
  int Symbol(const HuffmanCode& code, std::size_t symbol) {
    if (!reading_) {
      if (code.Lengths[symbol] == 0) Fail();  // every caller's symbol is below 288
      StreamBits(code.Lengths[symbol], code.Codes[symbol]);
      return static_cast<int>(symbol);
    }
    // The bits are looked at ahead, as many as the longest code, and taken once the code is
    // known: a short code straight from the table, a longer one walked a bit at a time.
    while (held_ < kDeflateLongestCode && stream_at_ < stream_in_.size()) {
      bits_ |= uint32_t{stream_in_[stream_at_++]} << held_;
      held_ += 8;
    }
    const uint32_t quick = code.Quick[bits_ & ((1u << HuffmanCode::kQuickBits) - 1)];
    if (quick != 0 && static_cast<int>(quick & 15) <= held_) return TakeCode(static_cast<int>(quick & 15), quick >> 4);
    uint32_t bits = bits_;
    int first = 0;  // the first code of the current length
    int index = 0;  // the first symbol of the current length
    int value = 0;
    for (int length = 1; length <= kDeflateLongestCode; ++length, bits >>= 1) {
      value |= static_cast<int>(bits & 1);
      const int count = code.Count[length];
      if (value - first < count) {
        // A code that runs past the stream's end is not one.
        if (length > held_) break;
        return TakeCode(length, code.Symbols[index + value - first]);
      }
      index += count;
      first = (first + count) << 1;
      value <<= 1;
    }
    Fail();  // a code the lengths left unassigned, or the stream's end
    return 0;
  }

  // Reading: takes the Length bits of the code for Symbol from those looked at ahead.
  int TakeCode(int length, int symbol) {
    bits_ >>= length;
    held_ -= length;
    // Whole bytes not needed yet go back: a stored block and the stream's end read from the
    // byte after the last bit taken.
    for (; held_ >= 8; held_ -= 8) --stream_at_;
    bits_ &= (1u << held_) - 1;
    return symbol;
  }

  // Bytes of the content: reading, Count more of the stream's, from a byte boundary; writing,
  // Count more of the content's, put in the stream.
  void Bytes(uint64_t count) {
    if (reading_) {
      if (count > stream_in_.size() - stream_at_) return Fail();
      AppendBytes(parts_->Content, stream_in_.subspan(stream_at_, static_cast<std::size_t>(count)));
      stream_at_ += static_cast<std::size_t>(count);
      CheckRoom();
      return;
    }
    if (count > stream_end_ - stream_out_->size()) Fail();
    AppendBytes(*stream_out_, content_in_.first(static_cast<std::size_t>(Content(count))));
    content_in_ = content_in_.subspan(static_cast<std::size_t>(count));
  }

  // Writing: checks that the content holds Count more bytes, and counts them as put out.
  uint64_t Content(uint64_t count) {
    if (count > content_in_.size()) Fail();
    produced_ += count;
    return count;
  }

  void CheckRoom() {
    if (parts_->Content.size() + parts_->Coding.size() > room_) Fail(DeflateRead::TooLarge);
  }

  void StoredBlock() {
    RestOfByte();
    uint32_t length = 0;
    if (reading_) {
      if (stream_in_.size() - stream_at_ < 4) return Fail();
      const uint8_t* sizes = stream_in_.data() + stream_at_;
      stream_at_ += 4;
      length = static_cast<uint32_t>(sizes[0] | sizes[1] << 8);
      if (static_cast<uint32_t>(sizes[2] | sizes[3] << 8) != (length ^ 0xFFFF)) return Fail();
    }
    const uint64_t stored = Number(length);
    if (stored > 0xFFFF) Fail();
    if (!reading_) {
      for (const uint32_t half : {static_cast<uint32_t>(stored), static_cast<uint32_t>(stored) ^ 0xFFFF}) {
        StreamBits(16, half);
      }
    }
    Bytes(stored);
  }

  void FixedBlock() {
    std::array<uint8_t, kDeflateLiteralCodes> literal_lengths;
    std::array<uint8_t, kDeflateDistanceCodes> distance_lengths;
    FixedLiteralLengths(literal_lengths);
    FixedDistanceLengths(distance_lengths);
    CodedBlock(literal_lengths, distance_lengths);
  }

  void DynamicBlock() {
    const uint32_t literal_count = Field(5) + 257;
    const uint32_t distance_count = Field(5) + 1;
    const uint32_t code_length_count = Field(4) + 4;
    if (literal_count > 286 || distance_count > kDeflateDistanceCodes) return Fail();
    std::array<uint8_t, 19> code_length_lengths{};
    for (uint32_t i = 0; i < code_length_count; ++i) code_length_lengths[kDeflateCodeLengthOrder[i]] = static_cast<uint8_t>(Field(3));
    HuffmanCode code_length_code;
    if (!code_length_code.Build(code_length_lengths)) return Fail();

    std::array<uint8_t, 286 + kDeflateDistanceCodes> lengths{};
    const uint32_t total = literal_count + distance_count;
    for (uint32_t index = 0; index < total && Ok();) {
      // The coding keeps each code length symbol as a byte.
      const int symbol = reading_ ? Symbol(code_length_code, 0) : CodingByte();
      if (reading_) parts_->Coding.push_back(static_cast<uint8_t>(symbol));
      if (!reading_) Symbol(code_length_code, static_cast<std::size_t>(symbol));
      if (symbol < 16) {
        lengths[index++] = static_cast<uint8_t>(symbol);
        continue;
      }
      static constexpr int kExtraBits[3] = {2, 3, 7};
      static constexpr uint32_t kLeast[3] = {3, 3, 11};
      if (symbol == 16 && index == 0) return Fail();
      const uint8_t repeated = symbol == 16 ? lengths[index - 1] : 0;
      uint32_t times = kLeast[symbol - 16] + Field(kExtraBits[symbol - 16]);
      if (times > total - index) return Fail();
      for (; times > 0; --times) lengths[index++] = repeated;
    }
    if (Ok()) {
      CodedBlock(std::span<const uint8_t>(lengths).first(literal_count),
                 std::span<const uint8_t>(lengths).subspan(literal_count, distance_count));
    }
  }

  void CodedBlock(std::span<const uint8_t> literal_lengths, std::span<const uint8_t> distance_lengths) {
    HuffmanCode literals;
    HuffmanCode distances;
    if (!literals.Build(literal_lengths) || !distances.Build(distance_lengths)) return Fail();
    while (Ok()) {
      // A run of literals, then a match or the block's end.
      int symbol = 0;
      uint64_t run = 0;
      if (reading_) {
        while (Ok() && (symbol = Symbol(literals, 0)) < kDeflateEndOfBlock) {
          parts_->Content.push_back(static_cast<uint8_t>(symbol));
          ++run;
          CheckRoom();
        }
      }
      run = Number(run);
      if (!reading_) {
        for (uint64_t i = Content(run); i > 0; --i) {
          Symbol(literals, content_in_.front());
          content_in_ = content_in_.subspan(1);
        }
      }

      // The match: 1 to 256 is a length of 3 to 258 by its usual code, 257 is 258 by code 284
      // with all its extra bits set.
      std::size_t length_code = static_cast<std::size_t>(symbol) - 257;
      uint32_t length = 0;
      uint64_t match = 0;
      if (reading_ && symbol > kDeflateEndOfBlock) {
        if (length_code >= kDeflateLengthCodes) return Fail();
        length = kDeflateLengthBase[length_code] + StreamBits(kDeflateLengthExtra[length_code], 0);
        match = length == 258 && length_code != kDeflateLengthCodes - 1 ? 257 : length - 2;
      }
      match = Number(match);
      if (match == 0) {
        if (!reading_) Symbol(literals, kDeflateEndOfBlock);
        return;
      }
      if (!reading_) {
        if (match > 257) Fail();
        length = match == 257 ? 258 : static_cast<uint32_t>(match) + 2;
        length_code = match == 257 ? kDeflateLengthCodes - 2 : CodeOf(kDeflateLengthBase, length);
        Symbol(literals, 257 + length_code);
        StreamBits(kDeflateLengthExtra[length_code], length - kDeflateLengthBase[length_code]);
      }

      uint32_t distance = 0;
      if (reading_) {
        const std::size_t distance_code = static_cast<std::size_t>(Symbol(distances, 0));
        if (distance_code >= kDeflateDistanceCodes) return Fail();
        distance = kDeflateDistanceBase[distance_code] + StreamBits(kDeflateDistanceExtra[distance_code], 0);
      }
      const uint64_t distance_less_1 = Number(distance - 1);
      const uint64_t before = reading_ ? parts_->Content.size() : produced_;
      if (distance_less_1 >= kDeflateLongestDistance || distance_less_1 >= before) return Fail();
      if (reading_) {
        std::vector<uint8_t>& content = parts_->Content;
        content.resize(content.size() + length);
        // Byte by byte: a match may reach into its own bytes.
        for (uint8_t* to = content.data() + content.size() - length; to != content.data() + content.size(); ++to) {
          *to = *(to - distance);
        }
        CheckRoom();
      } else {
        distance = static_cast<uint32_t>(distance_less_1) + 1;
        const std::size_t distance_code = CodeOf(kDeflateDistanceBase, distance);
        Symbol(distances, distance_code);
        StreamBits(kDeflateDistanceExtra[distance_code], distance - kDeflateDistanceBase[distance_code]);
        content_in_ = content_in_.subspan(static_cast<std::size_t>(Content(length)));
      }
    }
  }

  // The index of the last of Bases at most Value; Bases ascends from at most Value.
  template <std::size_t N>
  static std::size_t CodeOf(const std::array<uint16_t, N>& bases, uint32_t value) {
    return static_cast<std::size_t>(std::upper_bound(bases.begin() + 1, bases.end(), value) - bases.begin()) - 1;
  }

  const bool reading_;
  DeflateRead status_ = DeflateRead::Read;
  uint32_t bits_ = 0;  // reading, bits taken but not yet read; writing, bits not yet put out
  int held_ = 0;
  // Reading.
  std::span<const uint8_t> stream_in_;
  std::size_t stream_at_ = 0;
  std::size_t room_ = 0;
  DeflateParts* parts_ = nullptr;
  std::size_t stream_size_ = 0;
  // Writing.
  std::span<const uint8_t> content_in_;
  std::span<const uint8_t> coding_in_;
  std::vector<uint8_t>* stream_out_ = nullptr;
  std::size_t stream_end_ = 0;  // the size Stream may grow to
  uint64_t produced_ = 0;  // content put out so far, which a match may reach back into
};

}  // namespace

DeflateRead ReadDeflateStream(std::span<const uint8_t> bytes, std::size_t room, DeflateParts& parts) {
  // Cleared rather than made anew: the next stream of an archive reuses the memory.
  parts.Content.clear();
  parts.Coding.clear();
  DeflateWalk walk(bytes, room, parts);
  const DeflateRead read = walk.Walk();
  parts.StreamSize = walk.StreamSize();
  return read;
}

void WriteDeflateStream(std::span<const uint8_t> content, std::span<const uint8_t> coding, std::vector<uint8_t>& stream,
                        std::size_t largest) {
  DeflateWalk(content, coding, stream, largest).Walk();
}

}  // namespace sfx
