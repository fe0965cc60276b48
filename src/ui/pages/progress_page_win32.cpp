/*
 * The constructor builds the page and keeps pointers to the log box, the bar and Cancel. Both
 * Cancel and the close command go to Cancel(), where stage_ decides between asking to quit,
 * ignoring, and closing. While a RunScope lives, each log write suspends the box's redraw until
 * PaintPageNow or RefreshPage resumes it.
 */
#include "ui/pages/progress_page_win32.h"

#include <windows.h>

#include "base/process_exit_win32.h"
#include "ui/dialogs_win32.h"
#include "ui/display_text_win32.h"
#include "ui/pages/page_texts.h"
#include "ui/pages/progress_layout.h"
#include "ui/widgets/buttons_win32.h"
#include "ui/widgets/message_loop_win32.h"
#include "ui/widgets/progress_bar_win32.h"
#include "ui/widgets/rich_text_win32.h"

namespace sfx {

// The members are set up in declaration order: built_ first, then the pointers into it, then log_,
// which needs log_box_.
ProgressPage::ProgressPage(const TUpdateFile& update)
    : built_(std::make_unique<BuiltPage>(
          ProgressPageLayout(update.FormCaption, static_cast<int32_t>(update.Items.size())))),
      log_box_(&built_->Get<RichTextBox>(progress_page::Log)),
      bar_(&built_->Get<ProgressBar>(progress_page::Bar)),
      cancel_(&built_->Get<PushButton>(progress_page::Cancel)),
      log_(*log_box_) {
  cancel_->SetClickHandler([this] { Cancel(); });
  built_->Page().SetCloseCommand([this] { Cancel(); });
}

ProgressPage::~ProgressPage() = default;

void ProgressPage::Show() { built_->Page().Show(cancel_->Handle()); }

ProgressPage::RunScope::RunScope(ProgressPage& page) : page_(page) { page_.run_active_ = true; }

ProgressPage::RunScope::~RunScope() {
  page_.run_active_ = false;
  // The page may already have been released, and then there is no box to resume.
  if (page_.built_) page_.log_box_->ResumeRedraw();
}

void ProgressPage::SwitchToClose() {
  // While waiting messages are handled, stage_ is Finishing, so a Cancel click queued during the
  // run is dropped instead of asking to quit or closing the page.
  stage_ = Stage::Finishing;
  HandleWaitingMessages();
  cancel_->SetText(ToDisplayText(CloseText()));
  stage_ = Stage::Closable;
}

void ProgressPage::Run() { built_->Page().Run(); }

void ProgressPage::Release() { built_.reset(); }

void ProgressPage::BeforeLogging() {
  // Outside a run, log writes paint at once. Inside a run, the box stays suspended until the run's
  // next repaint.
  if (run_active_) log_box_->SuspendRedraw();
}

void ProgressPage::LogLine(const MixedText& text, uint32_t colour) {
  BeforeLogging();
  log_.LogLine(text, colour);
}

void ProgressPage::LogText(const MixedText& text, uint32_t colour) {
  BeforeLogging();
  log_.LogText(text, colour);
}

void ProgressPage::LogAppend(const MixedText& text) {
  BeforeLogging();
  log_.LogAppend(text);
}

void ProgressPage::SetProgress(int32_t position) { bar_->SetPosition(position); }

void ProgressPage::PaintPageNow() {
  log_box_->ResumeRedraw();
  built_->Page().PaintNow();
}

void ProgressPage::RefreshPage() {
  log_box_->ResumeRedraw();
  built_->Page().MarkForRepaint();
  HandleWaitingMessages();
}

void ProgressPage::Cancel() {
  switch (stage_) {
    case Stage::Working:
      AskToQuit();
      break;
    case Stage::Finishing:
      break;  // a click from before the run ended
    case Stage::Closable:
      built_->Page().Close();
      break;
  }
}

bool ProgressPage::AskToRetry(const MixedText& question) {
  // Task-modal: the page's Cancel waits until the question is answered.
  return RetryBox(question, "");
}

// ConfirmBox runs its own message loop, so a second Cancel or close command can arrive while it is
// open. asking_ turns that into nothing, and Asking clears the flag on every way out.
void ProgressPage::AskToQuit() {
  if (asking_) return;
  struct Asking {
    bool& flag;
    explicit Asking(bool& asking) : flag(asking) { flag = true; }
    ~Asking() { flag = false; }
  };
  bool quit = false;
  {
    Asking asking(asking_);
    quit = ConfirmBox(QuitConfirmText(), "");
  }
  // At once, between two items of the run: nothing is released, the run logs nothing more
  // (the log file gets only its closing lines).
  if (quit) ExitNow(0);
}

}  // namespace sfx
