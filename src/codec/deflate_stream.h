#pragma once
// A deflate stream taken apart into what it holds and how its encoder chose to say it, and put
// together again bit for bit. The bytes a stream holds change with what changed in them; the
// stream itself changes from the first change to its end. A delta between the taken-apart
// forms of two versions is therefore small where one between the streams is not, and any
// encoder's stream comes back exactly, whatever its settings, as the choices are recorded
// rather than made again.
//
// The choices (the coding), block after block:
//
//   1      the block's first three bits: final (1), then type (2) (0 stored, 1 fixed codes,
//          2 dynamic codes)
//   stored:
//     1    the bits skipped up to the byte boundary, as a number (their count follows from
//          where the block starts)
//     n    its length, a seven-bit number (codec/seven_bit_numbers.h); its bytes are the
//          content's next
//   dynamic codes, first:
//     3    the counts of literal and length codes less 257, of distance codes less 1, and of
//          code length codes less 4
//     n    the code length codes' lengths, one byte each, in the stream's order
//     ...  the code length symbols, one byte each, each repeat (16, 17, 18) followed by the
//          byte of its extra bits
//   fixed or dynamic codes, then: until the block's end, a seven-bit number of literals (the
//   content's next bytes), then a seven-bit match: 0 ends the block; 1 to 256 is a match
//   of that length plus 2 (3 to 258, each by its usual code); 257 is a match of 258 by code
//   284 with all its extra bits set; after a match, its distance less 1 as a seven-bit number
//
// After the final block, one byte: the bits that fill its last byte, as a number.
#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

struct DeflateParts {
  std::vector<uint8_t> Content;  // what the stream holds, inflated
  std::vector<uint8_t> Coding;   // how it was said, as above
  std::size_t StreamSize = 0;    // the stream's bytes, up to the end of its final block
};

enum class DeflateRead {
  Read,
  NotDeflate,  // not a whole and sound deflate stream
  TooLarge,    // content and coding together pass the room given
};

// Takes apart the deflate stream at the start of Bytes, into Parts, holding its content and
// coding together within Room bytes. Stops at the end of its final block: Bytes may go on.
DeflateRead ReadDeflateStream(std::span<const uint8_t> bytes, std::size_t room, DeflateParts& parts);

// Appends to Stream the deflate stream that Content and Coding describe, of at most Largest
// bytes. A coding that does not hold together, asks for more content than there is or leaves
// some over, or would write more than Largest bytes raises the ItemRefusal "The update data is
// damaged".
void WriteDeflateStream(std::span<const uint8_t> content, std::span<const uint8_t> coding, std::vector<uint8_t>& stream,
                        std::size_t largest = SIZE_MAX);

}  // namespace sfx
