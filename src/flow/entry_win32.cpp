// The installer's entry: selects English, finds its own folder, reads its command line, loads
// the package that it carries in its own resources, reports a package that cannot be read,
// applies the package's language, makes sure it is the only copy of itself at work, and hands
// over to the page flow, or to the run without pages (/S).
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/byte_reader.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/language.h"
#include "base/process_exit_win32.h"
#include "base/program_folder_win32.h"
#include "base/system_library_win32.h"
#include "base/utf8_text.h"
#include "flow/command_line.h"
#include "flow/command_texts.h"
#include "flow/fallback_log_win32.h"
#include "flow/page_flow_win32.h"
#include "flow/run_log_frame_win32.h"
#include "flow/run_log_win32.h"
#include "flow/silent_run_win32.h"
#include "flow/single_instance_win32.h"
#include "flow/usage_box_win32.h"
#include "package/package_resource_win32.h"
#include "package/update_file.h"
#include "ui/application_win32.h"
#include "ui/message_box_win32.h"
#include "ui/pages/page_texts.h"

using sfx::operator""_cp1251;

// The library's default reaction to an exception that nothing caught prints its demangled
// type name to the console, which links a demangler and a printf into the installer. A GUI
// program has no console: end the process as that handler does in the end.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

using RunLogFileSlot = std::optional<sfx::RunLogFile>;

// An installer is typically started from a downloads folder, which may hold planted DLLs:
// every DLL loaded from here on comes from the system folder only. The DLLs that the image
// imports are bound by the loader before any code runs; the image's load configuration
// (load_config_win32.cpp) asks the loader to take those from the system folder too.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set_default =
      sfx::FunctionOf<SetDefaultDllDirectoriesFn>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The log file's opening lines come first, once; its closing lines whenever the process ends,
// by any way out.
class LogFrame {
 public:
  explicit LogFrame(RunLogFileSlot& log) : log_(log) {
    sfx::SetLastWords([this](unsigned exit_code) { End(exit_code); });
  }
  ~LogFrame() { sfx::SetLastWords(nullptr); }
  LogFrame(const LogFrame&) = delete;
  LogFrame& operator=(const LogFrame&) = delete;

  // Update and Destination are null while the package cannot be read; the lines are then in
  // English, as the entry's own messages are.
  void Begin(const sfx::TUpdateFile* update, const std::optional<std::string>& destination) {
    if (!log_ || begun_) return;
    begun_ = true;
    sfx::WriteLogHeader(*log_, update, destination);
  }

  sfx::RunLogFile* File() {
    Begin(nullptr, std::nullopt);
    return log_ ? &*log_ : nullptr;
  }

 private:
  void End(unsigned exit_code) {
    if (sfx::RunLogFile* file = File()) sfx::WriteLogFooter(*file, exit_code);
  }

  RunLogFileSlot& log_;
  bool begun_ = false;
};

// Where the entry reports why it cannot go on: a box, or in a run without pages only the log
// file (when there is one) and the exit code.
class StartReport {
 public:
  StartReport(bool silent, LogFrame& log) : silent_(silent), log_(log) {}

  [[noreturn]] void Fail(const sfx::MixedText& message, std::string_view caption, unsigned exit_code) const {
    if (sfx::RunLogFile* file = log_.File()) file->WriteLine(message);
    if (!silent_) sfx::ShowMessageBox(message, caption, sfx::kErrorBoxStyle);
    sfx::ExitNow(exit_code);
  }

 private:
  bool silent_;
  LogFrame& log_;
};

[[noreturn]] void FailLoading(const StartReport& report, const std::string& message) {
  report.Fail(sfx::MixedText::Ui(sfx::PickText("Исключение: "_cp1251, "Exception: ")) + sfx::MixedText::System(message),
              sfx::ErrorCaptionText(), sfx::kExitBadStart);
}

sfx::CommandLine ReadCommandLine() {
  const std::vector<std::string> arguments = sfx::SplitCommandLine(sfx::Utf8(GetCommandLineW()));
  if (arguments.empty()) return {};
  return sfx::ParseArguments(std::span(arguments).subspan(1));
}

// The log file of /LOG, when one was given. One that cannot be made is a bad argument,
// reported with the others once the package has chosen the language: Failure tells why. A run
// without pages shows no box to say so: it writes its lines to the fallback log instead.
RunLogFileSlot OpenLog(const sfx::CommandLine& line, std::string& failure) {
  RunLogFileSlot log;
  if (!line.LogFile) return log;
  try {
    log.emplace(sfx::WideFromUtf8(*line.LogFile));
  } catch (const std::exception& error) {
    failure = sfx::MessageOf(error);
    if (line.Silent) log = sfx::OpenFallbackLog();
  }
  return log;
}

struct LoadedPackage {
  std::span<const uint8_t> Bytes;
  std::unique_ptr<sfx::TUpdateFile> Update;
};

LoadedPackage LoadPackage(const StartReport& report) {
  try {
    // The resource stays mapped with the image for the whole run: the items' data is read
    // there, never copied.
    const std::span<const uint8_t> bytes = sfx::ModuleRcData(GetModuleHandleW(nullptr), sfx::kPackageResourceName);
    sfx::ByteReader stream(bytes);
    auto update = std::make_unique<sfx::TUpdateFile>();
    update->LoadFromStream(stream);
    return {bytes, std::move(update)};
  } catch (const std::exception& failure) {
    // The description is gone by now: a failure for want of memory has its memory back for
    // the box.
    FailLoading(report, sfx::MessageOf(failure));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: creating a window can load DLLs (input methods, themes), and nothing of the
  // kind may happen before the search is restricted. So no static object of the program
  // creates a window or loads a DLL, and the interface module starts only here.
  RestrictDllSearchToSystemFolder();
  // The application object that owns every page and the empty interface-text registry; they
  // shut down when the entry returns normally.
  const sfx::UiModule ui_module;
  sfx::SetInterfaceLanguage(sfx::kEnglish);
  sfx::DetermineProgramFolder();
  const sfx::CommandLine line = ReadCommandLine();
  std::string log_failure;
  RunLogFileSlot log = OpenLog(line, log_failure);
  LogFrame log_frame(log);
  const StartReport report(line.Silent, log_frame);
  LoadedPackage package = LoadPackage(report);
  std::unique_ptr<sfx::TUpdateFile>& update = package.Update;
  sfx::SetInterfaceLanguage(update->Language);
  // With pages the destination is settled only when the setup page is confirmed, after these
  // lines: they name the folder the page offers, and the run's own lines name the folder of
  // every item that is not found there.
  const std::wstring destination = sfx::StartingDestination(*update, line);
  log_frame.Begin(update.get(), sfx::Utf8(destination));
  // The arguments are judged once the package has chosen the language of the answer.
  if (line.BadArgument) {
    const std::string repeated =
        line.RepeatedSwitch.empty() ? std::string() : "\r\n" + sfx::RepeatedSwitchText(line.RepeatedSwitch);
    report.Fail(sfx::MixedText::Ui(sfx::BadArgumentText()) + sfx::MixedText::System(*line.BadArgument) +
                    sfx::MixedText::Ui(repeated + "\r\n" + sfx::UsageHintText()),
                sfx::ErrorCaptionText(), sfx::kExitBadStart);
  }
  if (!log_failure.empty()) {
    report.Fail(sfx::MixedText::Ui(sfx::BadArgumentText()) + sfx::MixedText::System("/LOG=" + *line.LogFile) +
                    sfx::MixedText::Ui("\r\n") + sfx::MixedText::System(log_failure),
                sfx::ErrorCaptionText(), sfx::kExitBadStart);
  }
  if (line.Help) {
    sfx::ShowUsageBox();
    sfx::ExitNow(sfx::kExitNormal);
  }
  const std::optional<sfx::SingleInstance> only_copy = sfx::SingleInstance::Take(package.Bytes);
  if (!only_copy) {
    report.Fail(sfx::MixedText::Ui(sfx::AlreadyRunningText()), sfx::ErrorCaptionText(),
                sfx::kExitAlreadyRunning);
  }
  sfx::RunLogFile* log_file = log_frame.File();
  unsigned exit_code = sfx::kExitNormal;
  if (line.Silent) {
    exit_code = sfx::RunSilently(*update, line, log_file);
  } else {
    // The setup page offers the folder given, still to be confirmed there.
    try {
      exit_code = sfx::RunPageFlow(*update, destination, log_file);
    } catch (const std::exception& failure) {
      // A page that could not be built before the run: the user learns why, as with a package
      // that cannot be read.
      FailLoading(report, sfx::MessageOf(failure));
    }
  }
  update.reset();
  sfx::SayLastWords(exit_code);
  return static_cast<int>(exit_code);
}
