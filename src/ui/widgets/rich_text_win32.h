#pragma once
// A read-only, multi-line rich text box with a vertical scroll bar and no horizontal one (long
// lines wrap), its background in the control's background colour and its default text in the
// control's font and text colour. The program adds text only at the end, each piece in its own
// colour.
//
// The control comes from the rich edit library of the system folder (never one beside the
// program), loaded at the first box and kept for the life of the process.
#include <string>

#include "ui/widgets/control_win32.h"

namespace sfx {

class RichTextBox : public Control {
 public:
  // The system caps a rich edit at 32,767 characters, what the program inserts included; a
  // long licence or the log of a large package holds far more.
  static constexpr LPARAM kTextLimit = 0x7FFFFFFF;

  // Raises Error when the library or the window cannot be had.
  explicit RichTextBox(const ControlArgs& args);

  // Inserts Text at the end in Colour, leaves the insertion point at the end and scrolls there.
  // The colour is set on the (empty) selection just before the insert: what the control itself
  // keeps as the colour at the caret differs between systems.
  void AppendAtEnd(const std::wstring& text, COLORREF colour);

  // Puts the insertion point at the start and scrolls there.
  void ShowStart();

  // Between these two the box does not paint: an insert into a box that paints costs
  // milliseconds, one that does not well under one.
  void SuspendRedraw();
  void ResumeRedraw();
  bool RedrawSuspended() const { return redraw_suspended_; }

 private:
  void MoveToEnd();
  bool redraw_suspended_ = false;
};

}  // namespace sfx
