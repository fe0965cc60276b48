/*
 * Turns a BmpImage into the bytes of a BMP file: a 14-byte file header, the info header padded
 * with zeros up to HeaderSize, the masks when given, the palette, then the pixel rows. Rows go out
 * bottom row first unless TopDown, and each is padded to a multiple of four bytes. Pixels of 1, 4
 * and 8 bits are packed palette indices, 24 bits are stored blue, green, red, and 16 and 32 bits
 * go through the masks.
 */
#include "authoring/package/bmp_writer.h"

#include <bit>

#include "base/byte_writer.h"

namespace sfx {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kMasksInHeaderSize = 52;  // from this size on the masks lie in the header

// A 0..255 channel scaled to the width of Mask and shifted into place.
uint32_t ToField(uint32_t channel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t max = mask >> shift;
  // Rounds to the nearest step: for mask 0x7C00, shift is 10 and max is 31, so channel 128 gives
  // (3968 + 127) / 255 = 16, and 255 gives 31, which is 0x7C00 once shifted.
  return ((channel * max + 127) / 255) << shift;
}

uint32_t Packed(uint32_t rgb, const std::array<uint32_t, 3>& masks) {
  return ToField((rgb >> 16) & 0xFF, masks[0]) | ToField((rgb >> 8) & 0xFF, masks[1]) | ToField(rgb & 0xFF, masks[2]);
}

}  // namespace

std::vector<uint8_t> WriteBmp(const BmpImage& image) {
  const std::array<uint32_t, 3> masks =
      image.Masks.value_or(image.Bits == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                            : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF});
  // After a 40-byte header the masks are 12 bytes of their own, counted in the offset but not in
  // HeaderSize; from 52 bytes on they are the header's own fields.
  const bool masks_after_header = image.Masks && image.HeaderSize < kMasksInHeaderSize;
  // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, which gives 3 words and
  // so 12 bytes; width 5 at 1 bit gives 4 bytes.
  const uint32_t stride = ((static_cast<uint32_t>(image.Width) * image.Bits + 31) / 32) * 4;
  const uint32_t palette_bytes = static_cast<uint32_t>(image.Palette.size()) * 4;
  const uint32_t offset = 14 + image.HeaderSize + (masks_after_header ? 12 : 0) + palette_bytes;
  const uint32_t image_bytes = stride * static_cast<uint32_t>(image.Height);

  ByteWriter w;
  w.WriteU8('B');
  w.WriteU8('M');
  w.WriteU32(offset + image_bytes);
  w.WriteU32(0);
  w.WriteU32(offset);
  w.WriteU32(image.HeaderSize);
  w.WriteI32(image.Width);
  // A negative height marks rows stored top row first.
  w.WriteI32(image.TopDown ? -image.Height : image.Height);
  w.WriteU16(1);
  w.WriteU16(image.Bits);
  w.WriteU32(image.Masks ? 3 : 0);  // bit fields, or uncompressed
  w.WriteU32(image_bytes);
  // Horizontal and vertical resolution, in pixels per metre.
  w.WriteI32(2835);
  w.WriteI32(2835);
  // Colours used is the palette size; the zero that follows means all colours are important.
  w.WriteU32(static_cast<uint32_t>(image.Palette.size()));
  w.WriteU32(0);
  uint32_t header_written = kInfoHeaderSize;
  if (image.Masks) {
    for (uint32_t mask : masks) w.WriteU32(mask);
    // Masks inside a larger header count toward it, so the zero padding still stops at HeaderSize:
    // 56 with masks writes 40 + 12 and then one zero word.
    if (!masks_after_header) header_written += 12;
  }
  for (; header_written < image.HeaderSize; header_written += 4) w.WriteU32(0);
  for (uint32_t colour : image.Palette) w.WriteU32(colour);

  for (int32_t r = 0; r < image.Height; ++r) {
    // Pixels are held top-down, so a bottom-up file writes the image's last row first.
    const int32_t y = image.TopDown ? r : image.Height - 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = image.Pixels[static_cast<std::size_t>(y * image.Width + x)];
      const std::size_t ux = static_cast<std::size_t>(x);
      switch (image.Bits) {
        case 1: case 4: case 8: {
          std::size_t bit = ux * image.Bits;
          // Fills each byte from its high bits: at 4 bits, x = 0 is shifted by 4 and x = 1 by 0;
          // at 1 bit, x = 2 is shifted by 8 - 1 - 2 = 5.
          row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (p << (8 - image.Bits - bit % 8)));
          break;
        }
        case 16: {
          const uint32_t v = Packed(p, masks);
          // The 16-bit value is stored low byte first.
          row[ux * 2] = static_cast<uint8_t>(v);
          row[ux * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          row[ux * 3] = static_cast<uint8_t>(p);
          row[ux * 3 + 1] = static_cast<uint8_t>(p >> 8);
          row[ux * 3 + 2] = static_cast<uint8_t>(p >> 16);
          break;
        // Only 32 bits reaches here, stored as four little-endian bytes of the packed value.
        default: {
          const uint32_t v = Packed(p, masks);
          for (int k = 0; k < 4; ++k) row[ux * 4 + static_cast<std::size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
          break;
        }
      }
    }
    w.WriteBytes(row);
  }
  return w.TakeBytes();
}

}  // namespace sfx
