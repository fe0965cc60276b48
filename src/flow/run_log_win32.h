#pragma once
// The log file of /LOG=FILE: the update log's text as UTF-8, written as the run goes, so that
// a run that is killed leaves the lines of what it did.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/mixed_text.h"
#include "base/unique_handle_win32.h"
#include "engine/run_display.h"

namespace sfx {

class RunLogFile {
 public:
  // Creates Path anew (an older file or link of that name is removed, never written through)
  // and writes the UTF-8 byte order mark, so that Windows tools read the text as UTF-8. Others
  // may read it while the run writes. Raises Error naming the file and the system's reason
  // when it cannot be created.
  explicit RunLogFile(const std::wstring& path);

  // Writes Line (UTF-8) and CR LF straight through to the file. A log that cannot be written
  // (a full disk) must not stop an update that can: failures are ignored.
  void WriteLine(std::string_view line);
  void WriteLine(const MixedText& line);

 private:
  void Write(std::string_view bytes);

  UniqueHandle file_;
};

// Text as UTF-8: each piece read in its own encoding (interface texts in the interface
// language's code page, system texts already UTF-8).
std::string ToUtf8(const MixedText& text);

// A run display that also writes every complete log line to a log file. Screen (may be null:
// a run without pages) gets every call unchanged; File (may be null: no /LOG) gets a line when
// its CR LF has been appended, so a line built from several pieces reaches the file whole.
class LoggedDisplay : public RunDisplay {
 public:
  LoggedDisplay(RunDisplay* screen, RunLogFile* file) : screen_(screen), file_(file) {}

  void LogLine(const MixedText& text, uint32_t colour) override;
  void LogText(const MixedText& text, uint32_t colour) override;
  void LogAppend(const MixedText& text) override;
  void SetProgress(int32_t position) override;
  void PaintPageNow() override;
  void RefreshPage() override;
  bool AskToRetry(const MixedText& question) override;

 private:
  void Append(const MixedText& text);

  RunDisplay* screen_;  // not owned
  RunLogFile* file_;    // not owned
  std::string pending_;  // UTF-8 of the line not yet ended
};

}  // namespace sfx
