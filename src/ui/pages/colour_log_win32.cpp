/*
 * Every write goes through LogAppend, which converts the text for display and appends it at the
 * box's end in the colour most recently set by LogLine or LogText.
 */
#include "ui/pages/colour_log_win32.h"

#include "ui/display_text_win32.h"
#include "ui/widgets/gdi_objects_win32.h"

namespace sfx {

ColourLog::ColourLog(RichTextBox& box) : box_(box), colour_(box.TextColour()) {}

void ColourLog::LogLine(const MixedText& text, uint32_t colour) {
  // The colour is kept after the call, so later LogAppend pieces continue in it.
  colour_ = colour;
  LogAppend(text + MixedText::Ui("\r\n"));
}

void ColourLog::LogText(const MixedText& text, uint32_t colour) {
  colour_ = colour;
  LogAppend(text);
}

void ColourLog::LogAppend(const MixedText& text) { box_.AppendAtEnd(ToDisplayText(text), ToColorRef(colour_)); }

}  // namespace sfx
