#include "flow/silent_run_win32.h"

#include <exception>
#include <string>

#include "base/error.h"
#include "base/text.h"
#include "base/utf8_text.h"
#include "engine/full_path_win32.h"
#include "engine/update_run_win32.h"
#include "flow/command_texts.h"
#include "flow/commit_stop_win32.h"
#include "flow/page_flow_win32.h"
#include "ui/pages/setup_destination_win32.h"

namespace sfx {
namespace {

constexpr int32_t kDocumentLicense = 0;
constexpr int32_t kDocumentGuide = 1;

void Report(RunLogFile* log, const MixedText& line) {
  if (log != nullptr) log->WriteLine(line);
}

}  // namespace

std::wstring StartingDestination(const TUpdateFile& update, const CommandLine& line) {
  return line.Destination ? WideFromUtf8(*line.Destination) : InitialDestination(update);
}

unsigned RunSilently(TUpdateFile& update, const CommandLine& line, RunLogFile* log) {
  if (!Trim(update.DocumentText).empty()) {
    // A user guide needs no answer; a document that the pages could not show stops a silent run
    // as it stops one with pages.
    if (update.DocumentType == kDocumentLicense && !line.Accept) {
      Report(log, MixedText::Ui(LicenceNotAcceptedText()));
      return kExitDocumentNotPassed;
    }
    if (update.DocumentType != kDocumentLicense && update.DocumentType != kDocumentGuide) {
      Report(log, MixedText::Ui(UnknownDocumentText()));
      return kExitDocumentNotPassed;
    }
  }
  const std::wstring given = StartingDestination(update, line);
  if (!IsExistingFolder(given)) {
    Report(log, MixedText::Ui(MissingDestinationText()) + MixedText::System(Utf8(given)));
    return kExitSetupLeft;
  }
  // As the setup page takes it: a relative folder would otherwise resolve against whatever
  // folder the program started in.
  const std::wstring destination = FullPathName(given);
  if (line.Backup) update.Backup = *line.Backup;

  LoggedDisplay display(nullptr, log);
  try {
    const std::size_t not_updated = RunUpdate(update, destination, display, CommitStopFromEnvironment());
    if (not_updated == kRunChangedNothing) return kExitNothingChanged;
    return not_updated == 0 ? kExitNormal : kExitItemsNotUpdated;
  } catch (const std::exception& failure) {
    LogRunFailure(display, MessageOf(failure));
  } catch (...) {
    LogRunFailure(display, "Unknown failure");
  }
  return kExitItemsNotUpdated;
}

}  // namespace sfx
