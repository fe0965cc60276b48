// The interface's dialogs as a user meets them: shown by a separate program (dialog_probe),
// read and answered from here. ctest runs this program twice, under a Western and under a
// Cyrillic locale (SFX_EXPECT_ACP names the ANSI code page each should give): the Russian
// texts must read right in both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cp1251.h"
#include "base/utf8_text.h"
#include "driver/driver.h"
#include "ui/display_text_win32.h"

namespace sfx::test {
namespace {

std::string ProbePath() { return SiblingPath("dialog_probe.exe"); }

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return {bytes.begin(), bytes.end()};
}

std::vector<std::wstring> StaticTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  for (HWND label : FindChildren(dialog, L"Static")) texts.push_back(WindowText(label));
  return texts;
}

TEST(Dialogs, TheLocaleUnderTestIsInEffect) {
  const char* expected = std::getenv("SFX_EXPECT_ACP");
  if (expected == nullptr) GTEST_SKIP() << "SFX_EXPECT_ACP not set";
  Program probe(ProbePath(), "acp");
  EXPECT_EQ(probe.WaitForExit(), static_cast<DWORD>(std::atoi(expected)));
}

TEST(Dialogs, ConfirmBoxIsTrueOnlyForOk) {
  enum class Answer { Ok, Cancel, Close };
  struct Case {
    const char* name;
    Answer answer;
    DWORD exit_code;
  };
  for (auto [name, answer, exit_code] :
       {Case{"OK", Answer::Ok, 1}, Case{"Cancel", Answer::Cancel, 0}, Case{"close command", Answer::Close, 0}}) {
    SCOPED_TRACE(name);
    Program probe(ProbePath(), "confirm en english");
    auto box = probe.WaitForDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, L"Program update");
    EXPECT_EQ(box->Text, L"Quit now?\r\nThe update is not complete.");
    EXPECT_EQ(box->Buttons.size(), 2u);
    EXPECT_TRUE(box->HasIcon);
    EXPECT_EQ(probe.WaitForExit(500), std::nullopt) << "the box must wait for an answer";
    switch (answer) {
      case Answer::Ok: ASSERT_TRUE(ClickDialogButton(box->Window, IDOK)); break;
      case Answer::Cancel: ASSERT_TRUE(ClickDialogButton(box->Window, IDCANCEL)); break;
      case Answer::Close: PostCloseCommand(box->Window); break;
    }
    EXPECT_EQ(probe.WaitForExit(), exit_code);
  }
}

struct CaptionCase {
  const char* arguments;
  std::wstring caption;
  std::wstring text;
};

TEST(Dialogs, CaptionsAreTheDefaultInTheInterfaceLanguageOrShownAsGiven) {
  const std::wstring confirm_ru = L"Выйти сейчас?\r\nОбновление не завершено.";
  const std::wstring confirm_en = L"Quit now?\r\nThe update is not complete.";
  const std::wstring error_ru = L"Папка не существует!";
  const std::wstring error_en = L"Wrong folder selected!";
  const CaptionCase cases[] = {
      {"confirm ru default", L"Подтверждение", confirm_ru},
      {"confirm en default", L"Confirmation", confirm_en},
      {"confirm ru blank", L" ", confirm_ru},
      {"confirm ru russian", L"Обновление программы", confirm_ru},
      {"error ru default", L"Ошибка", error_ru},
      {"error en default", L"Error", error_en},
      {"error en blank", L" ", error_en},
      {"error ru russian", L"Обновление программы", error_ru},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    Program probe(ProbePath(), c.arguments);
    auto box = probe.WaitForDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Caption, c.caption);
    EXPECT_EQ(box->Text, c.text);
    EXPECT_TRUE(box->HasIcon);
    ASSERT_TRUE(ClickDialogButton(box->Window, IDOK) || ClickDialogButton(box->Window, IDCANCEL));
    EXPECT_TRUE(probe.WaitForExit());
  }
}

TEST(Dialogs, ErrorBoxHasOnlyOk) {
  Program probe(ProbePath(), "error en default");
  auto box = probe.WaitForDialog();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Buttons.size(), 1u);
  EXPECT_EQ(GetDlgItem(box->Window, IDCANCEL), nullptr);
  EXPECT_EQ(probe.WaitForExit(500), std::nullopt);
  ASSERT_TRUE(ClickDialogButton(box->Window, IDOK));
  EXPECT_EQ(probe.WaitForExit(), 0u);
}

struct FolderCase {
  const char* arguments;  // language, caption and initial folder
  std::wstring title;
  std::optional<std::wstring> selected;  // how the tree's selected item ends (a drive has its label before)
  bool confirm;
  std::string chosen;
};

TEST(Dialogs, FolderBrowserPreselectsTheInitialFolderAndReturnsItWithOneBackslash) {
  const FolderCase cases[] = {
      {"en default C:\\windows\\", L"Choose the folder to update", L"windows", true, "C:\\windows\\"},
      {"en english C:\\windows", L"Program update", L"windows", true, "C:\\windows\\"},
      {"ru default C:", L"Выберите папку для установки обновления", L"(C:)", true, "C:\\"},
      {"en blank C:\\", L" ", L"(C:)", true, "C:\\"},
      {"ru russian C:\\windows\\", L"Обновление программы", L"windows", false, ""},
      {"en default -", L"Choose the folder to update", std::nullopt, false, ""},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string out = folder.File("chosen.txt");
    DeleteFileA(out.c_str());
    Program probe(ProbePath(), std::string("folder ") + c.arguments + " " + out);
    auto dialog = probe.WaitForDialog();
    ASSERT_TRUE(dialog);
    EXPECT_THAT(StaticTexts(dialog->Window), ::testing::Contains(c.title));
    std::vector<HWND> trees = FindChildren(dialog->Window, L"SysTreeView32");
    ASSERT_EQ(trees.size(), 1u);
    std::optional<std::wstring> selected = SelectedTreeItemText(trees[0]);
    if (c.selected) {
      EXPECT_TRUE(selected && selected->ends_with(*c.selected)) << (selected ? "wrong item" : "nothing selected");
    } else {
      EXPECT_EQ(selected, std::nullopt);
    }

    RECT rect{};
    GetWindowRect(dialog->Window, &rect);
    EXPECT_EQ(rect.left, (GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left)) >> 1);
    EXPECT_EQ(rect.top, (GetSystemMetrics(SM_CYSCREEN) - (rect.bottom - rect.top)) >> 1);

    ASSERT_TRUE(ClickDialogButton(dialog->Window, c.confirm ? IDOK : IDCANCEL));
    ASSERT_EQ(probe.WaitForExit(), 0u);
    EXPECT_EQ(ReadText(out), c.chosen);
  }
}

// The browser of dialog_probe, answered from here: Name, a folder in Parent, is selected and
// confirmed. A box that follows, if any, is read and closed. Returns what the probe chose
// (UTF-8) and the box.
struct BrowsedFolder {
  std::wstring parent_path;  // the parent, where the folder was made
  std::string chosen;
  std::optional<DialogInfo> box;
};

BrowsedFolder BrowseTo(const std::wstring& name, const char* language) {
  TempFolder parent;
  std::string out = parent.File("chosen.txt");
  DeleteFileA(out.c_str());
  const std::wstring folder = Widen(parent.Path(), CP_ACP) + name;
  EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  Program probe(ProbePath(), std::string("folder ") + language + " default C:\\windows " + out);
  BrowsedFolder result;
  auto browser = probe.WaitForDialog();
  if (!browser) {
    ADD_FAILURE() << "no folder browser";
    return result;
  }
  // Until the browser has made its own first selection (the initial folder), it would undo ours.
  std::vector<HWND> trees = FindChildren(browser->Window, L"SysTreeView32");
  EXPECT_TRUE(!trees.empty() && WaitUntil([&] {
    return SelectFolderInBrowser(browser->Window, folder) && SelectedTreeItemText(trees[0]) == name;
  }, 5000)) << "the browser did not select the folder";
  ClickDialogButton(browser->Window, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(browser->Window); }));
  result.parent_path = Widen(parent.Path(), CP_ACP);
  if (!probe.WaitForExit(1000)) {
    result.box = probe.WaitForDialog();
    if (result.box) ClickDialogButton(result.box->Window, IDOK);
  }
  EXPECT_EQ(probe.WaitForExit(), 0u);
  result.chosen = ReadText(out);
  return result;
}

// Any folder the user can pick is taken as it is, whatever the system's code page can spell:
// a Polish or Chinese name, and look-alikes that a conversion would turn into other folders
// ("\uFF21pp" into "App", "x\uFF3C\uFF0E\uFF0E" into "x\..").
TEST(Dialogs, AnyFolderTheUserPicksIsTakenAsItIs) {
  struct Case {
    const wchar_t* name;
    const char* language;
  };
  for (const auto& [name, language] : {Case{L"App", "en"}, Case{L"\u0141ukasz", "en"}, Case{L"\u6587\u4EF6", "ru"},
                                       Case{L"\uFF21pp", "en"}, Case{L"x\uFF3C\uFF0E\uFF0E", "ru"}}) {
    SCOPED_TRACE(Utf8(name) + " " + language);
    BrowsedFolder chosen = BrowseTo(name, language);
    EXPECT_EQ(WideFromUtf8(chosen.chosen), chosen.parent_path + name + L"\\");
    EXPECT_FALSE(chosen.box.has_value()) << "a box refused it";
  }
}

// The default captions are stored enciphered: the program's file does not hold them in plain.
TEST(Dialogs, DefaultCaptionsAreNotPlainInTheProgram) {
  std::vector<uint8_t> image = ReadFileBytes(ProbePath());
  for (std::string_view plain : {"Confirmation"_cp1251, "Подтверждение"_cp1251, "Choose the folder to update"_cp1251,
                                 "Выберите папку для установки обновления"_cp1251}) {
    EXPECT_EQ(std::search(image.begin(), image.end(), plain.begin(), plain.end()), image.end()) << plain;
  }
}

}  // namespace
}  // namespace sfx::test
