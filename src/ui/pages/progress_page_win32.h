#pragma once
// The progress page, on screen while the update run works: the run writes to its log and
// moves its bar through the run display, and brings the page up to date between items.
//
// The page flow's part:
//   ProgressPage page(update);           // built, hidden; raises Error when it cannot be built
//   page.Show();                         // on screen and painted; its loop does not run yet
//   {
//     auto run = page.BeginRun();        // the log paints only when the run repaints
//     RunUpdate(update, page.Display());
//   }                                    // left by any path: the log paints again
//   ... failure lines through page.Display(), if the run failed ...
//   page.SwitchToClose();
//   page.Run();                          // until the user closes it
//
// Until SwitchToClose, Cancel asks whether to quit (ConfirmBox with its default caption) and
// ends the process with exit code 0 on OK; the window's close command counts as Cancel, and
// a second click while the question is open does nothing. The page handles input only when
// the run calls RefreshPage. After SwitchToClose the button reads Close and closes the page,
// and so does the close command.
#include <cstdint>
#include <memory>

#include "engine/run_display.h"
#include "package/update_file.h"
#include "ui/pages/colour_log_win32.h"
#include "ui/pages/page_builder_win32.h"

namespace sfx {

class ProgressBar;
class PushButton;

class ProgressPage : private RunDisplay {
 public:
  explicit ProgressPage(const TUpdateFile& update);
  ~ProgressPage() override;

  // Shows the page and paints it at once, then marks it and all its controls for repainting;
  // the loop does not run.
  void Show();

  // The log, the bar and the page, for the update run (and the flow's failure lines).
  RunDisplay& Display() { return *this; }

  // While a RunScope lives, the log does not paint between the run's explicit repaints
  // (PaintPageNow, RefreshPage); when it ends, by any path, the log paints again.
  class RunScope {
   public:
    explicit RunScope(ProgressPage& page);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

   private:
    ProgressPage& page_;
  };
  [[nodiscard]] RunScope BeginRun() { return RunScope(*this); }

  // Cancel becomes Close. A click on Cancel still waiting to be handled does nothing.
  void SwitchToClose();
  // Runs the page's loop until the page is closed, then destroys the page.
  void Run();
  // Destroys the page, if it is still there.
  void Release();

  // The page and its controls (progress_page::Control indices); for tests.
  BuiltPage& Built() { return *built_; }

 private:
  enum class Stage { Working, Finishing, Closable };

  void LogLine(const MixedText& text, uint32_t colour) override;
  void LogText(const MixedText& text, uint32_t colour) override;
  void LogAppend(const MixedText& text) override;
  void SetProgress(int32_t position) override;
  void PaintPageNow() override;
  void RefreshPage() override;
  bool AskToRetry(const MixedText& question) override;

  void BeforeLogging();
  void Cancel();
  void AskToQuit();

  std::unique_ptr<BuiltPage> built_;
  RichTextBox* log_box_;  // owned by the page
  ProgressBar* bar_;      // owned by the page
  PushButton* cancel_;    // owned by the page
  ColourLog log_;
  Stage stage_ = Stage::Working;
  bool run_active_ = false;
  bool asking_ = false;
};

}  // namespace sfx
