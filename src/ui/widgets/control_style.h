#pragma once
// How a control looks, in terms that need no windows: where it lies in its parent, its font
// and its colours. The pages describe their controls with these; the window layer applies them.
#include <cstdint>
#include <string>

namespace sfx {

// Left and top in the client area of the parent; width and height of the whole control.
struct Bounds {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;

  int32_t Right() const { return Left + Width; }
  int32_t Bottom() const { return Top + Height; }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct FontSpec {
  std::string Face;
  int32_t Height = 0;  // negative: character height in pixels; 0: the system's default size
  bool Bold = false;
  bool Underline = false;
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Left-aligned text stays on one line and is cut at the control's right edge; centred and
// right-aligned text wraps within the control's height.
enum class TextAlign { Left, Centre, Right };

// A colour value with this bit set names a system colour (the low byte is its index), resolved
// when the control is drawn, so that it follows the user's colour scheme. Named colours are
// plain red + 256 * green + 65536 * blue values and never have it.
inline constexpr uint32_t kSystemColourFlag = 0x80000000u;
// The system's dialog colour, the background of controls that lie directly on a page window.
inline constexpr uint32_t DialogColour = kSystemColourFlag | 15u;  // COLOR_BTNFACE

}  // namespace sfx
