/*
 * Builds a small package in memory: a 164 by 314, 24-bit picture and three items of different
 * actions, written out as INI. One item is a text file, one is a byte patch, and one has no data.
 */
#include "authoring/demo_package.h"

#include <string_view>

#include "authoring/bmp_writer.h"
#include "authoring/package_writer.h"
#include "base/byte_writer.h"

namespace sfx {
namespace {

std::vector<uint8_t> DemoPicture() {
  BmpImage image{.Width = 164, .Height = 314, .Bits = 24};
  for (int32_t y = 0; y < image.Height; ++y) {
    for (int32_t x = 0; x < image.Width; ++x) {
      uint32_t r = static_cast<uint32_t>(40 + x / 3);
      uint32_t g = static_cast<uint32_t>(80 + y / 3);
      uint32_t b = 200;
      // Diagonal bands 12 pixels wide alternate below row 240, and every other band is white.
      bool stripe = ((x + y) / 12) % 2 == 0 && y > 240;
      // Packs 0xRRGGBB: red runs from 40 to 94 across the width and green from 80 to 184 down the
      // height.
      image.Pixels.push_back(stripe ? 0xFFFFFFu : (r << 16) | (g << 8) | b);
    }
  }
  return WriteBmp(image);
}

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Byte patch data: new length, then single-byte records.
std::vector<uint8_t> DemoBytePatch() {
  ByteWriter w;
  w.WriteU32(0);
  w.WriteI32(5);  // new length
  w.WriteU32(0);  // single bytes
  w.WriteI32(1);
  w.WriteI32(0);
  w.WriteU8('J');
  return w.TakeBytes();
}

}  // namespace

std::vector<uint8_t> DemoPackage() {
  UpdateSource update;
  update.ProjectName = "sfxpatch Demo 2.0";
  update.FormCaption = "sfxpatch Demo 2.0 Update";
  update.ButtonCaption = "Update";
  update.Language = 1;
  update.DefaultDir = "$PATH$\\demo-app\\";
  update.AutorName = "The sfxpatch developers";
  update.AutorMail = "support@example.com";
  update.AutorWWW = "www.example.com";
  update.Items.push_back({.OriginName = "readme.txt", .Action = 3, .Data = Bytes("Demo 2.0\r\n")});
  update.Items.push_back({.OriginName = "hello.txt", .Action = 2, .Data = DemoBytePatch()});
  update.Items.push_back({.OriginName = "old.log", .Action = 4});
  // The picture goes into the package's INI along with the update's settings and items.
  return WriteIni(PackageIni(update, DemoPicture()));
}

}  // namespace sfx
