#include "flow/run_log_frame_win32.h"

#include <windows.h>

#include <vector>

#include "base/path_text.h"
#include "base/program_folder_win32.h"
#include "base/system_library_win32.h"
#include "base/utf8_text.h"
#include "flow/command_line.h"
#include "flow/run_log_frame.h"

namespace sfx {
namespace {

// version.dll is no DLL that the installer imports: one planted beside an installer in a
// downloads folder would be loaded before any code runs on systems that ignore the image's
// load configuration. It is loaded here, from the system folder only, for the log alone.
class VersionLibrary {
 public:
  VersionLibrary()
      : library_(L"version.dll"),
        size_(library_.Function<decltype(&GetFileVersionInfoSizeW)>("GetFileVersionInfoSizeW")),
        info_(library_.Function<decltype(&GetFileVersionInfoW)>("GetFileVersionInfoW")),
        query_(library_.Function<decltype(&VerQueryValueW)>("VerQueryValueW")) {}

  // The product version text of File's version information (the vendor's, as sfxpack build
  // writes it), else its fixed file version; empty when it has none.
  std::string ProductVersion(const std::wstring& file) const {
    if (size_ == nullptr || info_ == nullptr || query_ == nullptr) return {};
    DWORD ignored = 0;
    const DWORD size = size_(file.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<BYTE> data(size);
    if (!info_(file.c_str(), 0, size, data.data())) return {};
    void* value = nullptr;
    UINT length = 0;
    if (query_(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
      const auto* translation = static_cast<const WORD*>(value);
      wchar_t key[64];
      wsprintfW(key, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translation[0], translation[1]);
      if (query_(data.data(), key, &value, &length) && length > 1) {
        return Utf8(std::wstring_view(static_cast<const wchar_t*>(value), length - 1));
      }
    }
    if (query_(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
      const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
      wchar_t text[32];
      wsprintfW(text, L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
      return Utf8(text);
    }
    return {};
  }

 private:
  SystemLibrary library_;
  decltype(&GetFileVersionInfoSizeW) size_;
  decltype(&GetFileVersionInfoW) info_;
  decltype(&VerQueryValueW) query_;
};

// The version the system reports, not the one it shows a program that declares no support for
// it (GetVersionEx stops at 6.2 then).
WindowsVersion RunningWindows() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  const auto get_version = FunctionOf<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  if (get_version == nullptr || get_version(&info) != 0) return {};
  return {static_cast<unsigned>(info.dwMajorVersion), static_cast<unsigned>(info.dwMinorVersion),
          static_cast<unsigned>(info.dwBuildNumber)};
}

LogTime LocalTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void WriteLines(RunLogFile& log, const std::vector<MixedText>& lines) {
  for (const MixedText& line : lines) log.WriteLine(line);
}

}  // namespace

std::string OwnFileName() {
  const std::wstring path = ModuleFileName();
  return Utf8(std::wstring_view(path).substr(FolderOfPath(path).size()));
}

void WriteLogHeader(RunLogFile& log, const TUpdateFile* update, const std::optional<std::string>& destination) {
  LogStart start;
  start.Installer = OwnFileName();
  start.Version = VersionLibrary().ProductVersion(ModuleFileName());
  if (update != nullptr) start.Product = update->ProjectName;
  start.Destination = destination;
  start.Arguments = std::string(ArgumentsText(Utf8(GetCommandLineW())));
  start.Windows = RunningWindows();
  start.CodePage = GetACP();
  start.Started = LocalTimeNow();
  WriteLines(log, LogHeaderLines(start));
}

void WriteLogFooter(RunLogFile& log, unsigned exit_code) { WriteLines(log, LogFooterLines(LocalTimeNow(), exit_code)); }

}  // namespace sfx
