// Starts an installer that carries a large package and measures its load: the time until it
// is loaded (it exited with 0, or one of its top-level windows appeared) and the process's
// peak memory, sampled while it runs. A process still running once loaded is terminated.
//   large_load_bench INSTALLER [PACKAGE_BYTES]
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct WindowSearch {
  DWORD ProcessId = 0;
  HWND Found = nullptr;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != search->ProcessId || !IsWindowVisible(window)) return TRUE;
  search->Found = window;
  return FALSE;
}

std::string WindowSummary(HWND window) {
  char class_name[64] = {};
  GetClassNameA(window, class_name, sizeof(class_name));
  std::string summary = class_name;
  // A load error shows as a message box: quote its text.
  if (summary == "#32770") {
    HWND child = nullptr;
    while ((child = FindWindowExA(window, child, "Static", nullptr)) != nullptr) {
      char text[256] = {};
      if (GetWindowTextA(child, text, sizeof(text)) > 0) summary += std::string(" \"") + text + "\"";
    }
  }
  return summary;
}

double Mb(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: large_load_bench INSTALLER [PACKAGE_BYTES]\n");
    return 2;
  }
  const double package_mb = argc > 2 ? std::strtod(argv[2], nullptr) / (1024.0 * 1024.0) : 0;
  std::string command = std::string("\"") + argv[1] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "large_load_bench: cannot start %s, error %lu\n", argv[1], GetLastError());
    return 1;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);

  PROCESS_MEMORY_COUNTERS memory{};
  bool have_memory = false;
  double last_sample_s = 0;
  std::string outcome;
  DWORD exit_code = STILL_ACTIVE;
  for (;;) {
    PROCESS_MEMORY_COUNTERS sample{};
    if (GetProcessMemoryInfo(process.get(), &sample, sizeof(sample)) && sample.PeakWorkingSetSize != 0) {
      memory = sample;
      have_memory = true;
      QueryPerformanceCounter(&now);
      last_sample_s = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    if (WaitForSingleObject(process.get(), 5) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.get(), &exit_code);
      outcome = "exited";
      break;
    }
    WindowSearch search{info.dwProcessId, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found != nullptr) {
      outcome = "window " + WindowSummary(search.Found);
      if (GetProcessMemoryInfo(process.get(), &memory, sizeof(memory))) have_memory = true;
      break;
    }
  }
  QueryPerformanceCounter(&now);
  const double elapsed_s = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  if (exit_code == STILL_ACTIVE) {
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 5000);
  }

  std::printf("package: %.1f MB\n", package_mb);
  std::printf("outcome: %s", outcome.c_str());
  if (exit_code != STILL_ACTIVE) std::printf(", exit code %lu", exit_code);
  std::printf("\nloaded after: %.2f s (process start included)\n", elapsed_s);
  if (have_memory) {
    std::printf("peak working set: %.1f MB, peak pagefile usage: %.1f MB", Mb(memory.PeakWorkingSetSize),
                Mb(memory.PeakPagefileUsage));
    if (package_mb > 0) {
      std::printf("\npeak working set / package: %.2f (goal: at most 1.10 plus a few MB)",
                  Mb(memory.PeakWorkingSetSize) / package_mb);
    }
    std::printf("\nmemory sampled while the process ran; last sample at %.2f s, %.2f s before the end\n", last_sample_s,
                elapsed_s - last_sample_s);
  } else {
    std::printf("peak memory: not available (GetProcessMemoryInfo gave nothing for the process)\n");
  }
  return exit_code == 0 ? 0 : 1;
}
