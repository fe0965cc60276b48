#pragma once
// What every control has: a parent, a font of its own, a text colour and a background colour.
// The colours reach the screen the way the system's controls ask for them: the control (or, for
// a system control, the system) asks its parent with WM_CTLCOLOR*, and the parent passes the
// question back to the control (Window::ReflectToChild).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/colours.h"
#include "ui/widgets/control_style.h"
#include "ui/widgets/gdi_objects_win32.h"
#include "ui/widgets/window_win32.h"

namespace sfx {

struct ControlArgs {
  Window* Parent = nullptr;  // not owned
  Bounds Place;
  std::wstring Text;
  FontSpec Font;
  uint32_t TextColour = Black;
  uint32_t BackColour = DialogColour;
  bool Enabled = true;
};

class Control : public Window {
 public:
  ~Control() override;

  Window& Parent() const { return *parent_; }
  uint32_t TextColour() const { return text_colour_; }
  uint32_t BackColour() const { return back_colour_; }
  HBRUSH BackBrush() const;

  void SetText(const std::wstring& text);
  void SetTextColour(uint32_t colour);
  void SetEnabled(bool enabled);
  bool Enabled() const;

  std::optional<LRESULT> ControlColour(HDC dc) override;

 protected:
  // Keeps the settings; the derived class then creates its window and calls ApplySettings.
  explicit Control(const ControlArgs& args);
  // Gives the new window its font and its enabled state.
  void ApplySettings();
  // A control id, unique among the controls of the process, for the system's notifications.
  static HMENU NextId();
  const Font& ControlFont() const { return font_; }
  // Fills the whole client area with the background colour; the answer to WM_ERASEBKGND.
  LRESULT EraseBackground(HDC dc) const;

 private:
  Window* parent_;  // not owned
  Font font_;
  uint32_t text_colour_;
  uint32_t back_colour_;
  Brush named_back_brush_;  // none for a system colour: the system keeps a brush for each
  bool initially_enabled_;
};

}  // namespace sfx
