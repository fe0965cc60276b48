#pragma once
// The append rule of the update log, over a rich text box: text goes only to the end, each
// piece in the colour of the operation that wrote it, and the box scrolls to the end. The log
// keeps its current colour itself. The document page fills its box by the same rule.
#include <cstdint>

#include "base/mixed_text.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx {

class ColourLog {
 public:
  // Box is not owned and must outlive the log. The colour starts as the box's text colour.
  explicit ColourLog(RichTextBox& box);

  // Text and CR LF, in Colour.
  void LogLine(const MixedText& text, uint32_t colour);
  // Text in Colour, no line end. An empty Text only sets the colour.
  void LogText(const MixedText& text, uint32_t colour);
  // Text in the colour that the last operation set.
  void LogAppend(const MixedText& text);

 private:
  RichTextBox& box_;
  uint32_t colour_;
};

}  // namespace sfx
