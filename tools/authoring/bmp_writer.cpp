/*
 * Serialises a BmpImage into a complete BMP file: a 14-byte file header, the 40-byte info header,
 * the palette, then the pixel rows, each padded to a multiple of four bytes. Pixels are read
 * top-down, and rows are written bottom row first unless TopDown is set.
 */
#include "authoring/bmp_writer.h"

#include "base/byte_writer.h"

namespace sfx {

std::vector<uint8_t> WriteBmp(const BmpImage& image) {
  // Row size rounded up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, and (72 + 31) / 32
  // = 3 words gives 12 bytes.
  const uint32_t stride = ((static_cast<uint32_t>(image.Width) * image.Bits + 31) / 32) * 4;
  const uint32_t palette_bytes = static_cast<uint32_t>(image.Palette.size()) * 4;
  const uint32_t offset = 14 + 40 + palette_bytes;
  const uint32_t image_bytes = stride * static_cast<uint32_t>(image.Height);

  ByteWriter w;
  w.WriteU8('B');
  w.WriteU8('M');
  w.WriteU32(offset + image_bytes);
  w.WriteU32(0);
  w.WriteU32(offset);
  w.WriteU32(40);
  w.WriteI32(image.Width);
  w.WriteI32(image.TopDown ? -image.Height : image.Height);
  w.WriteU16(1);
  w.WriteU16(image.Bits);
  w.WriteU32(0);  // uncompressed
  w.WriteU32(image_bytes);
  w.WriteI32(2835);
  w.WriteI32(2835);
  w.WriteU32(static_cast<uint32_t>(image.Palette.size()));
  w.WriteU32(0);
  for (uint32_t colour : image.Palette) w.WriteU32(colour);

  for (int32_t r = 0; r < image.Height; ++r) {
    const int32_t y = image.TopDown ? r : image.Height - 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int32_t x = 0; x < image.Width; ++x) {
      const uint32_t p = image.Pixels[static_cast<std::size_t>(y * image.Width + x)];
      const std::size_t ux = static_cast<std::size_t>(x);
      switch (image.Bits) {
        case 1: case 4: case 8: {
          std::size_t bit = ux * image.Bits;
          // Packs indices from the high bits down: at 4 bits, x = 0 shifts by 4 into the high
          // nibble and x = 1 shifts by 0 into the low one.
          row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (p << (8 - image.Bits - bit % 8)));
          break;
        }
        case 16: {
          // Keeps the top five bits of each 8-bit channel.
          uint32_t v = ((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F);
          row[ux * 2] = static_cast<uint8_t>(v);
          row[ux * 2 + 1] = static_cast<uint8_t>(v >> 8);
          break;
        }
        case 24:
          row[ux * 3] = static_cast<uint8_t>(p);
          row[ux * 3 + 1] = static_cast<uint8_t>(p >> 8);
          row[ux * 3 + 2] = static_cast<uint8_t>(p >> 16);
          break;
        default:
          for (int k = 0; k < 4; ++k) row[ux * 4 + static_cast<std::size_t>(k)] = static_cast<uint8_t>(p >> (8 * k));
          break;
      }
    }
    w.WriteBytes(row);
  }
  return w.TakeBytes();
}

}  // namespace sfx
