// The installer's start, under Wine: the time from starting the process to its setup page on
// screen, beside the time a trivial window program takes to show its window, measured the
// same way and taken in turns. The medians of several starts are compared.
//   start_time_bench [STARTS]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "authoring/manifest/update_source.h"
#include "authoring/package/package_writer.h"
#include "bench_clock.h"
#include "driver/driver.h"

namespace {

// Milliseconds from the start of Exe until a visible window captioned Caption is on screen;
// the program is then closed as a user closes it. Negative when no window came.
double StartToWindow(const std::string& exe, const std::wstring& caption) {
  double start = NowMs();
  sfx::test::Program program(exe);
  HWND shown = nullptr;
  while (shown == nullptr && NowMs() - start < 30000) {
    for (HWND window : program.Windows()) {
      if (sfx::test::WindowText(window) == caption) shown = window;
    }
    if (shown == nullptr) Sleep(1);
  }
  double elapsed = NowMs() - start;
  if (shown == nullptr) return -1;
  sfx::test::PostCloseCommand(shown);
  program.WaitForExit(10000);
  return elapsed;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int starts = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
  sfx::test::TempFolder work;

  // An installer whose package has three small items and no document: its first page is the
  // setup page.
  sfx::UpdateSource update;
  update.ProjectName = "Start Bench 1.0";
  update.FormCaption = "Start Bench Update";
  update.ButtonCaption = "Update";
  update.Language = 1;
  update.DefaultDir = work.Path();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    sfx::UpdateItemSource item;
    item.OriginName = name;
    item.Action = 3;
    item.Data = {'x', 'y', 'z'};
    update.Items.push_back(item);
  }
  const std::string installer = work.File("setup.exe");
  sfx::test::MakeInstaller(sfx::WriteIni(sfx::PackageIni(update)), installer);
  const std::string trivial = sfx::test::SiblingPath("trivial_window.exe");

  StartToWindow(trivial, L"Trivial window");  // warms the file cache and Wine's services
  StartToWindow(installer, L"Start Bench Update");
  std::vector<double> installer_ms, trivial_ms;
  for (int i = 0; i < starts; ++i) {
    trivial_ms.push_back(StartToWindow(trivial, L"Trivial window"));
    installer_ms.push_back(StartToWindow(installer, L"Start Bench Update"));
  }
  if (std::min(*std::min_element(installer_ms.begin(), installer_ms.end()),
               *std::min_element(trivial_ms.begin(), trivial_ms.end())) < 0) {
    std::printf("a program did not show its window\n");
    return 1;
  }
  double ours = Median(installer_ms), theirs = Median(trivial_ms);
  std::printf("start to window, median of %d starts: setup page %.0f ms, trivial window program %.0f ms: "
              "%.2f times (goal: at most 1.5)\n",
              starts, ours, theirs, ours / theirs);
  return 0;
}
