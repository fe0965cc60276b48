/*
 * Turns the pages' colour, font and picture descriptions into GDI objects held by owning wrappers,
 * and copies a picture onto a device context. A failure to create an object raises Error. The
 * exception is a picture without matching pixels, which yields an empty bitmap that DrawBitmap
 * skips.
 */
#include "ui/widgets/gdi_objects_win32.h"

#include <cstring>

#include "base/error.h"
#include "ui/display_text_win32.h"

namespace sfx {

Font MakeFont(const FontSpec& wanted) {
  LOGFONTW font{};
  font.lfHeight = wanted.Height;
  font.lfWeight = wanted.Bold ? FW_BOLD : FW_NORMAL;
  font.lfUnderline = wanted.Underline ? TRUE : FALSE;
  // The texts may be Cyrillic whatever the system's code page: let the font mapper pick a face
  // that has the characters rather than one that only has the system's.
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
  std::wstring face = Widen(wanted.Face, CP_ACP);
  // At most LF_FACESIZE - 1 characters are copied, so the zeroed LOGFONTW keeps its terminator and
  // a longer name is cut.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  Font made(CreateFontIndirectW(&font));
  if (!made) throw Error("Cannot create the font " + wanted.Face);
  return made;
}

COLORREF ToColorRef(uint32_t colour) {
  if ((colour & kSystemColourFlag) != 0) return GetSysColor(static_cast<int>(colour & 0xFFu));
  // A named colour's value, red + 256 * green + 65536 * blue, already has a COLORREF's layout.
  return static_cast<COLORREF>(colour);
}

Brush MakeSolidBrush(uint32_t colour) {
  Brush made(CreateSolidBrush(ToColorRef(colour)));
  if (!made) throw Error("Cannot create a brush");
  return made;
}

Bitmap MakeBitmap(int32_t width, int32_t height, std::span<const uint32_t> pixels) {
  // The sizes are multiplied in size_t so that the product cannot overflow int. For example, a 2 x
  // 3 picture needs exactly 6 pixels, and any other count gives no bitmap.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return Bitmap();
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;  // in memory blue, green, red, unused: a 0x00RRGGBB value
  void* bits = nullptr;
  Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || bits == nullptr) throw Error("Cannot create the picture's bitmap");
  // Rows are copied as they come, Width 32-bit pixels per row, with no padding between rows.
  std::memcpy(bits, pixels.data(), pixels.size_bytes());
  return bitmap;
}

void DrawBitmap(HDC dc, const Bitmap& bitmap) {
  if (!bitmap) return;
  BITMAP size{};
  GetObjectW(bitmap.Get(), sizeof size, &size);
  // selected is destroyed before source, so the previous object is put back before the memory DC
  // is deleted.
  MemoryDc source(dc);
  ScopedSelect selected(source.Get(), bitmap.Get());
  BitBlt(dc, 0, 0, size.bmWidth, size.bmHeight, source.Get(), 0, 0, SRCCOPY);
}

}  // namespace sfx
