#include "package/picture.h"

#include <bit>

#include "base/byte_reader.h"
#include "base/error.h"

namespace sfx {
namespace {

// BMP file image:
//   file header, 14 bytes: "BM", file size (u32), reserved (u32), pixel data offset (u32)
//   info header: its own size (u32) first. 12 bytes: the old core header (u16 width and
//     height, u16 planes, u16 bits per pixel). 40 bytes or more: i32 width, i32 height
//     (negative: rows top-down), u16 planes, u16 bits per pixel, u32 compression, u32 image
//     size, two i32 resolutions, u32 colours used, u32 colours important; from 52 bytes on
//     the red, green, blue (and from 56 bytes alpha) masks follow inside the header.
//   bit-field masks: three u32 after a 40-byte header when compression is 3.
//   palette: entries of blue, green, red and a reserved byte (three bytes for the core
//     header), up to 2^bits entries for 1, 4 and 8 bits per pixel.
//   pixel rows, each padded to four bytes, bottom-up unless the height is negative.
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionBitFields = 3;
// Larger pictures are refused: the setup page shows a 164 x 314 box.
constexpr uint64_t kMaxPixels = 16u * 1024 * 1024;
constexpr int32_t kMaxSide = 32768;

struct Header {
  int32_t width = 0;
  int32_t height = 0;
  bool top_down = false;
  uint16_t bits = 0;
  uint32_t compression = kCompressionRgb;
  uint32_t colours_used = 0;
  uint32_t masks[3] = {0, 0, 0};
};

[[noreturn]] void Unreadable() { throw Error("Invalid bitmap"); }

// Scales a masked channel to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  uint32_t max = mask >> shift;
  return static_cast<uint32_t>((static_cast<uint64_t>((value & mask) >> shift) * 255 + max / 2) / max);
}

}  // namespace

void TPicture::Clear() {
  width_ = height_ = 0;
  pixels_.clear();
}

void TPicture::LoadFromBmp(std::span<const uint8_t> file) {
  ByteReader reader(file);
  if (reader.ReadU8() != 'B' || reader.ReadU8() != 'M') Unreadable();
  reader.Skip(8);
  uint32_t pixel_offset = reader.ReadU32();

  Header h;
  uint32_t header_size = reader.ReadU32();
  std::size_t palette_entry = 4;
  if (header_size == kCoreHeaderSize) {
    h.width = reader.ReadU16();
    h.height = reader.ReadU16();
    reader.Skip(2);
    h.bits = reader.ReadU16();
    palette_entry = 3;
  } else if (header_size >= kInfoHeaderSize) {
    if (header_size - 4 > reader.Remaining()) Unreadable();
    ByteReader info = reader.Slice(header_size - 4);
    h.width = info.ReadI32();
    h.height = info.ReadI32();
    info.Skip(2);
    h.bits = info.ReadU16();
    h.compression = info.ReadU32();
    info.Skip(12);
    h.colours_used = info.ReadU32();
    info.Skip(4);
    if (h.compression == kCompressionBitFields) {
      ByteReader& masks = header_size >= 52 ? info : reader;
      for (auto& mask : h.masks) mask = masks.ReadU32();
    }
  } else {
    Unreadable();
  }
  if (h.height < 0) {
    if (h.height == INT32_MIN) Unreadable();
    h.height = -h.height;
    h.top_down = true;
  }
  if (h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
      static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) > kMaxPixels) {
    Unreadable();
  }

  const bool indexed = h.bits == 1 || h.bits == 4 || h.bits == 8;
  const bool direct = h.bits == 16 || h.bits == 24 || h.bits == 32;
  if (!indexed && !direct) Unreadable();
  if (h.compression == kCompressionBitFields) {
    if (h.bits != 16 && h.bits != 32) Unreadable();
  } else if (h.compression != kCompressionRgb) {
    Unreadable();
  } else if (h.bits == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bits == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
  }

  std::vector<uint32_t> palette;
  if (indexed) {
    std::size_t max_entries = std::size_t{1} << h.bits;
    std::size_t entries = h.colours_used == 0 ? max_entries : h.colours_used;
    if (entries > max_entries) entries = max_entries;
    // Writers often store fewer entries than the bit depth allows; the palette ends where
    // the pixels begin.
    if (pixel_offset >= reader.Position()) {
      std::size_t room = (pixel_offset - reader.Position()) / palette_entry;
      if (entries > room) entries = room;
    }
    for (std::size_t i = 0; i < entries; ++i) {
      auto entry = reader.Take(palette_entry);
      palette.push_back(static_cast<uint32_t>(entry[0]) | (static_cast<uint32_t>(entry[1]) << 8) |
                        (static_cast<uint32_t>(entry[2]) << 16));
    }
  }

  const std::size_t width = static_cast<std::size_t>(h.width);
  const std::size_t height = static_cast<std::size_t>(h.height);
  const std::size_t stride = ((width * h.bits + 31) / 32) * 4;
  reader.Seek(pixel_offset);
  if (height > reader.Remaining() / stride) Unreadable();  // rows must all be present

  std::vector<uint32_t> pixels(width * height);
  for (std::size_t row = 0; row < height; ++row) {
    auto bytes = reader.Take(stride);
    uint32_t* out = &pixels[(h.top_down ? row : height - 1 - row) * width];
    for (std::size_t x = 0; x < width; ++x) {
      uint32_t colour = 0;
      if (indexed) {
        std::size_t bit = x * h.bits;
        uint32_t index = (bytes[bit / 8] >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1);
        colour = index < palette.size() ? palette[index] : 0;  // as Windows: missing entries are black
      } else if (h.bits == 24) {
        colour = static_cast<uint32_t>(bytes[x * 3]) | (static_cast<uint32_t>(bytes[x * 3 + 1]) << 8) |
                 (static_cast<uint32_t>(bytes[x * 3 + 2]) << 16);
      } else {
        uint32_t value = h.bits == 16
                             ? static_cast<uint32_t>(bytes[x * 2] | (bytes[x * 2 + 1] << 8))
                             : static_cast<uint32_t>(bytes[x * 4]) | (static_cast<uint32_t>(bytes[x * 4 + 1]) << 8) |
                                   (static_cast<uint32_t>(bytes[x * 4 + 2]) << 16) |
                                   (static_cast<uint32_t>(bytes[x * 4 + 3]) << 24);
        colour = (Channel(value, h.masks[0]) << 16) | (Channel(value, h.masks[1]) << 8) |
                 Channel(value, h.masks[2]);
      }
      out[x] = colour;
    }
  }
  width_ = h.width;
  height_ = h.height;
  pixels_ = std::move(pixels);
}

}  // namespace sfx
