// The update run's speed with the progress page on screen, under Wine: the time per item of a
// run of 200 and of 2,000 small replace items (nothing may grow with the log), the cost of one
// log append while the run keeps the log from painting (and, for comparison, while it paints),
// and the run's time per item beside its floor: the work on the files alone, without the page,
// and one full repaint of the page, which the run must do once per item. And the same 2,000 items run all or nothing (every
// result made beside its target and checked first, then all moved into place under a journal)
// beside the run item by item.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/language.h"
#include "base/program_folder_win32.h"
#include "bench_clock.h"
#include "driver/driver.h"
#include "engine/update_run_win32.h"
#include "package/update_file.h"
#include "ui/application_win32.h"
#include "ui/pages/progress_page_win32.h"

namespace {

const std::vector<uint8_t> kNewContent(300, 'n');

// Count small files and an update that replaces each of them. Wine looks a new file's name up
// case-insensitively by reading its whole folder, so in a folder of 2,000 files each replace
// (which makes a new temporary file) would cost more under Wine than on Windows; folders of
// ten files keep that out of the comparison of the run itself.
sfx::TUpdateFile ReplaceUpdate(const sfx::test::TempFolder& folder, int count) {
  sfx::TUpdateFile update;
  update.ProjectName = "Bench";
  update.FormCaption = "Bench Update";
  update.DefaultDir = folder.Path();
  const std::vector<uint8_t> old_content(200, 'o');
  for (int i = 0; i < count; ++i) {
    sfx::TFileItem item;
    item.Path = "part" + std::to_string(i / 10);
    item.OriginName = "file" + std::to_string(i) + ".txt";
    item.Action = sfx::ActionReplaceFile;
    if (i % 10 == 0) CreateDirectoryA(folder.File(item.Path).c_str(), nullptr);
    item.Data = kNewContent;
    item.DataSize = static_cast<int32_t>(kNewContent.size());
    sfx::test::WriteFileBytes(folder.File(item.Path + "\\" + item.OriginName), old_content);
    update.Items.push_back(item);
  }
  return update;
}

// A display that shows nothing: the run's own work on the files, without the page.
struct NoDisplay : sfx::RunDisplay {
  void LogLine(const sfx::MixedText&, uint32_t) override {}
  void LogText(const sfx::MixedText&, uint32_t) override {}
  void LogAppend(const sfx::MixedText&) override {}
  void SetProgress(int32_t) override {}
  void PaintPageNow() override {}
  void RefreshPage() override {}
};
// Milliseconds per item of a run that only works on the files.
double FilesPerItem(int count, bool all_or_nothing = false) {
  sfx::test::TempFolder folder;
  sfx::TUpdateFile update = ReplaceUpdate(folder, count);
  update.AllOrNothing = all_or_nothing ? 1 : 0;
  NoDisplay none;
  double start = NowMs();
  sfx::RunUpdate(update, sfx::test::Wide(update.DefaultDir), none);
  return (NowMs() - start) / count;
}

// Milliseconds per item of a whole run, the page on screen as the installer shows it.
double RunPerItem(int count, bool all_or_nothing = false) {
  sfx::test::TempFolder folder;
  sfx::TUpdateFile update = ReplaceUpdate(folder, count);
  update.AllOrNothing = all_or_nothing ? 1 : 0;
  sfx::ProgressPage page(update);
  page.Show();
  double start = 0, end = 0;
  {
    auto run = page.BeginRun();
    start = NowMs();
    sfx::RunUpdate(update, sfx::test::Wide(update.DefaultDir), page.Display());
    end = NowMs();
  }
  page.Release();
  return (end - start) / count;
}

// Milliseconds per log append, appending an item's line (its three pieces and the outcome),
// with the log painting only on the run's repaints (Suspended) or painting every append.
double AppendCost(bool suspended, int lines) {
  sfx::TUpdateFile update;
  update.FormCaption = "Bench Update";
  sfx::ProgressPage page(update);
  page.Show();
  sfx::RunDisplay& display = page.Display();
  auto log_item = [&] {
    display.LogText(sfx::MixedText::Ui("Updating ["), sfx::White);
    display.LogText(sfx::MixedText::System("file.txt"), sfx::Lilac);
    display.LogText(sfx::MixedText::Ui("]  ...  "), sfx::White);
    display.LogLine(sfx::MixedText::Ui("OK"), sfx::White);
  };
  std::optional<sfx::ProgressPage::RunScope> run;
  if (suspended) run.emplace(page);
  double start = NowMs();
  for (int i = 0; i < lines; ++i) log_item();
  double end = NowMs();
  run.reset();
  page.Release();
  return (end - start) / (4 * lines);
}

// Milliseconds for one full repaint of the page and everything on it, as the page is at the end
// of a run of Lines items: painting the log costs more the more text it holds under Wine.
double RepaintCost(int lines, int repaints) {
  sfx::TUpdateFile update;
  update.FormCaption = "Bench Update";
  sfx::ProgressPage page(update);
  page.Show();
  for (int i = 0; i < lines; ++i) {
    page.Display().LogText(sfx::MixedText::Ui("Updating [file.txt]  ...  "), sfx::White);
    page.Display().LogLine(sfx::MixedText::Ui("OK"), sfx::White);
  }
  HWND window = page.Built().Page().Handle();
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  double start = NowMs();
  for (int i = 0; i < repaints; ++i) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
  double end = NowMs();
  page.Release();
  return (end - start) / repaints;
}

}  // namespace

int main() {
  sfx::DetermineProgramFolder();
  sfx::SetInterfaceLanguage(sfx::kEnglish);
  const sfx::UiModule ui_module;

  RunPerItem(50);  // warms the file system and the page's classes
  double small = RunPerItem(200);
  double large = RunPerItem(2000);
  double suspended = AppendCost(true, 2000);
  double painting = AppendCost(false, 50);
  double repaint = RepaintCost(2000, 100);
  double files = FilesPerItem(2000);
  double whole = RunPerItem(2000, true);
  double whole_files = FilesPerItem(2000, true);

  std::printf("run of 200 replace items:   %.3f ms per item\n", small);
  std::printf("run of 2,000 replace items: %.3f ms per item, %.2f times the 200-item run (goal: at most 1.2)\n",
              large, large / small);
  std::printf("  of which the work on the files alone: %.3f ms per item\n", files);
  std::printf("one log append:             %.4f ms with the log's painting held (goal: under 1 ms), "
              "%.2f ms while it paints every append\n",
              suspended, painting);
  std::printf("full repaint of the page with the log of 2,000 items: %.3f ms; the run's time per item is %.2f times it\n",
              repaint, large / repaint);
  std::printf("the run's floor, its work on the files and one repaint: %.3f ms; the run's time per item is %.2f times it "
              "(goal: at most 1.5)\n",
              files + repaint, large / (files + repaint));
  std::printf("all-or-nothing run of 2,000 replace items: %.3f ms per item, %.2f times the run item by item (goal: at most 1.3)\n",
              whole, whole / large);
  std::printf("  of which the work on the files alone: %.3f ms per item\n", whole_files);
  return 0;
}
