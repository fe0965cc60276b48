#include "flow/page_flow_win32.h"

#include <windows.h>

#include <optional>
#include <string>

#include "base/colours.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/language.h"
#include "base/mixed_text.h"
#include "base/process_exit_win32.h"
#include "base/text.h"
#include "engine/update_run_win32.h"
#include "flow/commit_stop_win32.h"
#include "flow/run_log_win32.h"
#include "ui/pages/document_page_win32.h"
#include "ui/pages/progress_page_win32.h"
#include "ui/pages/setup_page_win32.h"
#include "ui/pages/web_label.h"

namespace sfx {
namespace {

constexpr int32_t kDocumentLicense = 0;
constexpr int32_t kDocumentGuide = 1;

// The document's result: 0 when the user went on; a document type the program does not know
// shows nothing and counts as not passed.
int32_t DocumentStep(const TUpdateFile& update) {
  switch (update.DocumentType) {
    case kDocumentLicense:
      return ShowDocumentPage(DocumentVariant::LicenseAgreement,
                              PickDocumentPageTexts(DocumentVariant::LicenseAgreement, update.DocumentText,
                                                    PickWebLabel(update)));
    case kDocumentGuide:
      return ShowDocumentPage(DocumentVariant::UserGuide,
                              PickDocumentPageTexts(DocumentVariant::UserGuide, update.DocumentText,
                                                    PickWebLabel(update)));
    default:
      return -1;
  }
}

}  // namespace

void LogRunFailure(RunDisplay& display, const std::string& message) {
  display.LogAppend(MixedText::Ui(" \r\n"));
  display.LogAppend(MixedText::Ui(" \r\n"));
  display.LogLine(MixedText::Ui(PickText("Ошибка: "_cp1251, "Error: ")) + MixedText::System(message), White);
  display.LogLine(MixedText::Ui(PickText("Операция отменена. Обновление невозможно"_cp1251,
                                         "Operation canceled, and Update is incomplete")),
                  White);
}

unsigned RunProgressStep(const TUpdateFile& update, const UpdateRunner& run, RunLogFile* log) {
  ProgressPage page(update);
  page.Show();
  LoggedDisplay display(&page.Display(), log);
  std::optional<std::string> failure;
  {
    auto scope = page.BeginRun();
    try {
      run(update, display);
    } catch (const std::exception& escaped) {
      failure = MessageOf(escaped);
    } catch (...) {
      failure = "Unknown failure";
    }
  }
  // The run is over and its log tells what it did to the files. A failure from here on (the
  // failure lines themselves, a handler of the finished page) has nothing left to stop and
  // must not turn a finished update into a failed start: the page ends, the program ends
  // normally.
  try {
    if (failure) LogRunFailure(display, *failure);
    page.SwitchToClose();
    page.Run();
  } catch (...) {
  }
  page.Release();
  return kExitNormal;
}

unsigned RunPageFlow(TUpdateFile& update, std::wstring destination, RunLogFile* log) {
  if (!Trim(update.DocumentText).empty() && DocumentStep(update) != 0) ExitNow(kExitDocumentNotPassed);
  if (RunSetupPage(update, destination) != 1) ExitNow(kExitSetupLeft);
  const std::function<void()> stop = CommitStopFromEnvironment();
  return RunProgressStep(
      update, [&](const TUpdateFile& run, RunDisplay& display) { RunUpdate(run, destination, display, stop); }, log);
}

}  // namespace sfx
