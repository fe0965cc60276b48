// Starts an installer that carries a large package and measures its load: the time until it
// is loaded (it exited with 0, or one of its top-level windows appeared) and the process's
// peak memory, sampled while it runs. A process still running once loaded is terminated.
// Given a reference program (a trivial window program), it is loaded the same way first and
// the installer's time is set against its time.
//   large_load_bench INSTALLER [PACKAGE_BYTES [REFERENCE]]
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

struct Load {
  std::string Outcome;
  DWORD ExitCode = STILL_ACTIVE;
  double ElapsedS = 0;
  PROCESS_MEMORY_COUNTERS Memory{};
  bool HaveMemory = false;
  double LastSampleS = 0;
};

// Starts Program and waits until it is loaded; false when it cannot be started.
bool MeasureLoad(const char* program, Load& load) {
  std::string command = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  LARGE_INTEGER frequency, start, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    std::fprintf(stderr, "large_load_bench: cannot start %s, error %lu\n", program, GetLastError());
    return false;
  }
  UniqueHandle process(info.hProcess);
  UniqueHandle thread(info.hThread);

  for (;;) {
    PROCESS_MEMORY_COUNTERS sample{};
    if (GetProcessMemoryInfo(process.get(), &sample, sizeof(sample)) && sample.PeakWorkingSetSize != 0) {
      load.Memory = sample;
      load.HaveMemory = true;
      QueryPerformanceCounter(&now);
      load.LastSampleS = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    }
    if (WaitForSingleObject(process.get(), 5) == WAIT_OBJECT_0) {
      GetExitCodeProcess(process.get(), &load.ExitCode);
      load.Outcome = "exited";
      break;
    }
    WindowSearch search{info.dwProcessId, nullptr};
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found != nullptr) {
      load.Outcome = "window " + WindowSummary(search.Found);
      if (GetProcessMemoryInfo(process.get(), &load.Memory, sizeof(load.Memory))) load.HaveMemory = true;
      break;
    }
  }
  QueryPerformanceCounter(&now);
  load.ElapsedS = static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
  if (load.ExitCode == STILL_ACTIVE) {
    TerminateProcess(process.get(), 0);
    WaitForSingleObject(process.get(), 5000);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: large_load_bench INSTALLER [PACKAGE_BYTES [REFERENCE]]\n");
    return 2;
  }
  const double package_mb = argc > 2 ? std::strtod(argv[2], nullptr) / (1024.0 * 1024.0) : 0;
  // The reference is loaded twice and timed the second time: the first start of a program
  // under a fresh Wine server pays for the server's warm-up.
  Load reference;
  if (argc > 3) {
    Load warm_up;
    if (!MeasureLoad(argv[3], warm_up) || !MeasureLoad(argv[3], reference)) return 1;
  }
  Load load;
  if (!MeasureLoad(argv[1], load)) return 1;

  std::printf("package: %.1f MB\n", package_mb);
  std::printf("outcome: %s", load.Outcome.c_str());
  if (load.ExitCode != STILL_ACTIVE) std::printf(", exit code %lu", load.ExitCode);
  std::printf("\nloaded after: %.2f s (process start included)\n", load.ElapsedS);
  if (argc > 3) {
    std::printf("reference %s: %s after %.2f s; installer / reference: %.1f (goal: at most 2)\n", argv[3],
                reference.Outcome.c_str(), reference.ElapsedS, load.ElapsedS / reference.ElapsedS);
  }
  if (load.HaveMemory) {
    std::printf("peak working set: %.1f MB, peak pagefile usage: %.1f MB", Mb(load.Memory.PeakWorkingSetSize),
                Mb(load.Memory.PeakPagefileUsage));
    if (package_mb > 0) {
      // The package lies in the mapped image: only the pages read before the first page shows
      // (its settings and the first and last MiB) may be in memory.
      std::printf("\npeak working set / package: %.2f (goal: at most 0.10)", Mb(load.Memory.PeakWorkingSetSize) / package_mb);
    }
    std::printf("\nmemory sampled while the process ran; last sample at %.2f s, %.2f s before the end\n", load.LastSampleS,
                load.ElapsedS - load.LastSampleS);
  } else {
    std::printf("peak memory: not available (GetProcessMemoryInfo gave nothing for the process)\n");
  }
  return load.ExitCode == 0 ? 0 : 1;
}
