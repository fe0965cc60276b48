#pragma once
// Owned GDI objects: a font, brush or bitmap is deleted when its holder goes; a selection into
// a device context is undone when its scope ends.
#include <windows.h>

#include <cstdint>
#include <span>
#include <utility>

#include "ui/widgets/control_style.h"

namespace sfx {

template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  ~GdiObject() { Reset(); }
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset() {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = nullptr;
  }

 private:
  Handle handle_ = nullptr;
};

using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Bitmap = GdiObject<HBITMAP>;

class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~ScopedSelect() { SelectObject(dc_, previous_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;            // not owned
  HGDIOBJ previous_;  // not owned
};

// BeginPaint and EndPaint around a window's painting, whatever happens in between.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC Dc() const { return dc_; }

 private:
  HWND window_;  // not owned
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// A memory device context compatible with another, deleted with its holder.
class MemoryDc {
 public:
  explicit MemoryDc(HDC compatible_with) : dc_(CreateCompatibleDC(compatible_with)) {}
  ~MemoryDc() {
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HDC dc_;
};

// Raises Error when the font cannot be made.
Font MakeFont(const FontSpec& wanted);

// A colour value of ours as a COLORREF, system colours resolved now.
COLORREF ToColorRef(uint32_t colour);

// Raises Error when the brush cannot be made.
Brush MakeSolidBrush(uint32_t colour);

// A bitmap of Width x Height from top-down rows of 0x00RRGGBB pixels (Width per row); none
// when it has no pixels. Raises Error when the system cannot make it.
Bitmap MakeBitmap(int32_t width, int32_t height, std::span<const uint32_t> pixels);

// Copies Bitmap, unscaled, with its top-left corner at 0, 0 of Dc.
void DrawBitmap(HDC dc, const Bitmap& bitmap);

}  // namespace sfx
