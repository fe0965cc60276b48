#pragma once
// What the update run shows while it works: the update log (coloured text, never cleared, the
// insertion point always at its end) and the progress bar, plus the two ways the run brings
// the progress page up to date on screen, and the one question the run can ask. The progress page provides it; tests of the run
// give it a recording fake.
#include <cstdint>

#include "base/mixed_text.h"

namespace sfx {

class RunDisplay {
 public:
  virtual ~RunDisplay() = default;

  // Appends Text and CR LF at the end of the log, in Colour.
  virtual void LogLine(const MixedText& text, uint32_t colour) = 0;
  // Appends Text at the end of the log, in Colour, with no line end. An empty Text only sets
  // the colour.
  virtual void LogText(const MixedText& text, uint32_t colour) = 0;
  // Appends Text in the colour that the last log operation set.
  virtual void LogAppend(const MixedText& text) = 0;
  // Moves the progress bar (its range is set by the page) and marks it for repainting.
  virtual void SetProgress(int32_t position) = 0;
  // Paints the page and all its controls now.
  virtual void PaintPageNow() = 0;
  // Marks the page and everything in it for repainting, then handles the waiting input (the
  // page's Cancel button among it) and returns when none is left.
  virtual void RefreshPage() = 0;
  // Asks the user whether to try again what another program's hold on a file made fail
  // (Question says which file, and which program where the system can tell). True for "try
  // again"; a display that cannot ask (a run without pages) says no.
  virtual bool AskToRetry(const MixedText& /*question*/) { return false; }
};

}  // namespace sfx
