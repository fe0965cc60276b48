// Pictures decoded from BMP file images.
#include <gtest/gtest.h>

#include "authoring/package/bmp_writer.h"
#include "base/byte_writer.h"
#include "base/error.h"
#include "package/picture.h"

namespace sfx {
namespace {

// A 3 x 2 picture: the width makes every row need padding.
constexpr uint32_t kColours[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};

BmpImage Indexed(uint16_t bits) {
  BmpImage image{.Width = 3, .Height = 2, .Bits = bits};
  if (bits == 1) {
    image.Palette = {0x000000, 0xFFFFFF};
    image.Pixels = {0, 1, 1, 1, 0, 0};
  } else {
    image.Palette.assign(kColours, kColours + 6);
    image.Pixels = {0, 1, 2, 3, 4, 5};
  }
  return image;
}

std::vector<uint32_t> Expected(const BmpImage& image) {
  if (image.Palette.empty()) return image.Pixels;
  std::vector<uint32_t> colours;
  for (uint32_t index : image.Pixels) colours.push_back(image.Palette[index]);
  return colours;
}

TEST(Picture, DecodesTheCommonUncompressedForms) {
  std::vector<BmpImage> images = {Indexed(1), Indexed(4), Indexed(8)};
  for (uint16_t bits : {24, 32}) {
    for (bool top_down : {false, true}) {
      images.push_back({.Width = 3, .Height = 2, .Bits = bits, .TopDown = top_down,
                        .Pixels = std::vector<uint32_t>(kColours, kColours + 6)});
    }
  }
  for (const auto& image : images) {
    SCOPED_TRACE(testing::Message() << image.Bits << " bits" << (image.TopDown ? ", top-down" : ""));
    TPicture picture;
    picture.LoadFromBmp(WriteBmp(image));
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_EQ(picture.Pixels(), Expected(image));
  }
}

TEST(Picture, Decodes16BitPixelsWithDefaultAndExplicitMasks) {
  TPicture picture;
  picture.LoadFromBmp(WriteBmp({.Width = 2, .Height = 1, .Bits = 16, .Pixels = {0xFF0000, 0x00FF00}}));
  EXPECT_EQ(picture.Pixels(), (std::vector<uint32_t>{0xFF0000, 0x00FF00}));

  // 5-6-5 bit fields after a 40-byte header.
  ByteWriter w;
  // The 14-byte file header, with the pixel data placed at 14 + 40 + 12 = 66, just after the
  // 40-byte info header and the three 32-bit masks.
  w.WriteU8('B'); w.WriteU8('M'); w.WriteU32(0); w.WriteU32(0); w.WriteU32(14 + 40 + 12);
  // Width 2 and height -1, which stores the single row top-down; then 1 plane, 16 bits per pixel
  // and compression 3, which makes the masks that follow the ones used.
  w.WriteU32(40); w.WriteI32(2); w.WriteI32(-1); w.WriteU16(1); w.WriteU16(16); w.WriteU32(3);
  for (int i = 0; i < 5; ++i) w.WriteU32(0);
  // The 5-6-5 masks for red, green and blue.
  w.WriteU32(0xF800); w.WriteU32(0x07E0); w.WriteU32(0x001F);
  // 0x07E0 fills the green mask, so it decodes to 0x00FF00, and 0x001F fills the blue one, giving
  // 0x0000FF; two 2-byte pixels make a 4-byte row, so no padding follows.
  w.WriteU16(0x07E0); w.WriteU16(0x001F);
  picture.LoadFromBmp(w.Bytes());
  EXPECT_EQ(picture.Pixels(), (std::vector<uint32_t>{0x00FF00, 0x0000FF}));
}

TEST(Picture, LargerInfoHeadersDecodeLikeTheClassicOne) {
  // Many editors save the 108- or 124-byte header versions; with bit fields the masks then
  // lie inside the header instead of after it.
  constexpr std::array<uint32_t, 3> k565 = {0xF800, 0x07E0, 0x001F};
  // Red in the lowest byte, the reverse of the usual order.
  constexpr std::array<uint32_t, 3> kRedLow = {0x000000FF, 0x0000FF00, 0x00FF0000};
  const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x848284};
  struct Case {
    const char* name;
    BmpImage image;
  };
  const Case cases[] = {
      {"16 bits, 5-6-5 bit fields", {.Width = 3, .Height = 2, .Bits = 16, .Pixels = colours, .Masks = k565}},
      {"32 bits, red in the low byte", {.Width = 3, .Height = 2, .Bits = 32, .Pixels = colours, .Masks = kRedLow}},
      {"24 bits", {.Width = 3, .Height = 2, .Bits = 24, .Pixels = colours}},
      {"8 bits with a palette", Indexed(8)},
  };
  // The classic 40-byte form is decoded first and checked, so that each larger header is compared
  // against a reference known to be right.
  for (const auto& c : cases) {
    TPicture classic;
    classic.LoadFromBmp(WriteBmp(c.image));
    ASSERT_EQ(classic.Pixels(), Expected(c.image)) << c.name;
    for (uint32_t header_size : {56u, 108u, 124u}) {
      SCOPED_TRACE(testing::Message() << c.name << ", header of " << header_size << " bytes");
      BmpImage image = c.image;
      image.HeaderSize = header_size;
      TPicture picture;
      picture.LoadFromBmp(WriteBmp(image));
      EXPECT_EQ(picture.Width(), 3);
      EXPECT_EQ(picture.Pixels(), classic.Pixels());
    }
  }
}

TEST(Picture, ReadsTheOldCoreHeader) {
  ByteWriter w;
  // The pixel data starts at 14 + 12 + 6 = 32: the 12-byte core header, then two palette entries
  // of 3 bytes each.
  w.WriteU8('B'); w.WriteU8('M'); w.WriteU32(0); w.WriteU32(0); w.WriteU32(14 + 12 + 6);
  // The core header keeps width and height as 16-bit values: a 1 x 1 picture, 1 plane, 8 bits per
  // pixel.
  w.WriteU32(12); w.WriteU16(1); w.WriteU16(1); w.WriteU16(1); w.WriteU16(8);
  w.WriteU8(0x10); w.WriteU8(0x20); w.WriteU8(0x30);  // entry 0: blue, green, red
  // Blue 0, green 0, red 0xFF, so index 1 decodes to 0xFF0000.
  w.WriteU8(0); w.WriteU8(0); w.WriteU8(0xFF);        // entry 1
  // The one pixel is palette index 1, followed by three bytes that pad the row to 4 bytes.
  w.WriteU8(1); w.WriteU8(0); w.WriteU8(0); w.WriteU8(0);
  TPicture picture;
  picture.LoadFromBmp(w.Bytes());
  EXPECT_EQ(picture.Pixels(), (std::vector<uint32_t>{0xFF0000}));
}

TEST(Picture, UnreadableImagesAreRefusedAndLeaveThePictureAsItWas) {
  auto good = WriteBmp(Indexed(8));
  // Copies the good file and overwrites bytes at one offset in the 40-byte layout: 10 is the pixel
  // offset, 14 the header size, 18 the width, 22 the height, 28 the bits per pixel and 30 the
  // compression.
  auto with = [&](std::size_t offset, std::vector<uint8_t> bytes) {
    auto changed = good;
    std::copy(bytes.begin(), bytes.end(), changed.begin() + static_cast<std::ptrdiff_t>(offset));
    return changed;
  };
  auto cut = good;
  cut.pop_back();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"not BM", with(0, {'P', 'K'})},
      {"rows cut short", cut},
      {"zero width", with(18, {0, 0, 0, 0})},
      {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"RLE compression", with(30, {1, 0, 0, 0})},
      {"2 bits per pixel", with(28, {2, 0})},
      {"header size 20", with(14, {20, 0, 0, 0})},
      {"header larger than the file", with(14, {0xFF, 0xFF, 0, 0})},
      {"pixel offset past the end", with(10, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"huge dimensions", with(18, {0, 0x80, 0, 0, 0, 0x80, 0, 0})},
      {"height of INT32_MIN", with(22, {0, 0, 0, 0x80})},
  };
  // A good 1-bit picture is loaded first, so the check after the throw proves that a refused load
  // leaves those pixels in place rather than an empty picture.
  for (const auto& c : cases) {
    TPicture picture;
    picture.LoadFromBmp(WriteBmp(Indexed(1)));
    EXPECT_THROW(picture.LoadFromBmp(c.bytes), Error) << c.name;
    EXPECT_EQ(picture.Pixels(), Expected(Indexed(1))) << c.name;
  }
}

TEST(Picture, EveryTruncationIsRefused) {
  // 5 pixels of 3 bytes give 15 bytes per row, padded to 16, so some cuts fall inside padding.
  auto good = WriteBmp({.Width = 5, .Height = 3, .Bits = 24, .Pixels = std::vector<uint32_t>(15, 0x123456)});
  // Every prefix shorter than the whole file, from zero bytes up, must be refused and must leave
  // the fresh picture empty.
  for (std::size_t size = 0; size < good.size(); ++size) {
    TPicture picture;
    EXPECT_THROW(picture.LoadFromBmp(std::span(good).first(size)), Error) << size;
    EXPECT_TRUE(picture.Empty());
  }
}

}  // namespace
}  // namespace sfx
