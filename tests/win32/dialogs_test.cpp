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

// The plain conversion would give a look-alike for a character the code page lacks ("Ａpp" as
// "App", "x＼．．" as "x\.."): a path converted so names another folder.
TEST(Dialogs, PathsConvertOnlyWhenTheCodePageHoldsEveryCharacter) {
  struct Case {
    const wchar_t* path;
    UINT code_page;
    std::optional<std::string> exact;
  };
  const Case cases[] = {
      {L"C:\\App\\", 1252, "C:\\App\\"},
      {L"C:\\Caf\u00E9", 1252, "C:\\Caf\xE9"},
      {L"", 1252, ""},
      {L"C:\\\uFF21pp", 1252, std::nullopt},           // full-width A
      {L"C:\\\uFF21pp", CP_ACP, std::nullopt},
      {L"x\uFF3C\uFF0E\uFF0E", 1252, std::nullopt},    // full-width reverse solidus and full stops
      {L"x\uFF3C\uFF0E\uFF0E", 1251, std::nullopt},
      {L"x\uFF3C\uFF0E\uFF0E", CP_ACP, std::nullopt},
      {L"\u041F\u0430\u043F\u043A\u0430", 1251, std::string("Папка"_cp1251)},
      {L"\u041F\u0430\u043F\u043A\u0430", 1252, std::nullopt},
      {L"\u30BD", 932, "\x83\\"},                        // katakana "so": its second byte is 0x5C
      {L"\u00E9", 932, std::nullopt},
      {L"\uFF21pp", CP_UTF8, "\xEF\xBC\xA1pp"},          // UTF-8 holds every character...
      {L"a\xD800" L"b", CP_UTF8, std::nullopt},            // ...but no lone surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NarrowExactly(c.path, c.code_page), c.exact) << c.code_page << " case " << (&c - cases);
  }
}

// The browser of dialog_probe, answered from here: Name, a folder in Parent, is selected and
// confirmed. The box that refuses it, if any, is read and closed. Returns what the probe
// chose and the box.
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

TEST(Dialogs, AFolderWithoutAnExactFormInTheCodePageIsRefusedWithABox) {
  // The way of choosing works: a plain folder comes back.
  BrowsedFolder plain = BrowseTo(L"App", "en");
  EXPECT_EQ(Widen(plain.chosen, CP_ACP), plain.parent_path + L"App\\");
  EXPECT_FALSE(plain.box.has_value());

  struct Case {
    const wchar_t* name;
    const char* language;
    std::wstring caption;
    std::wstring text;
  };
  const std::wstring english =
      L"The folder name contains characters that are not in the system's language for non-Unicode programs !\r\n"
      L"Please choose another folder.";
  const std::wstring russian =
      L"Имя папки содержит символы, которых нет в языке программ, не поддерживающих Юникод !\r\n"
      L"Выберите другую папку.";
  for (const Case& c : {Case{L"\uFF21pp", "en", L"Error", english}, Case{L"x\uFF3C\uFF0E\uFF0E", "en", L"Error", english},
                        Case{L"\uFF21pp", "ru", L"Ошибка", russian}}) {
    SCOPED_TRACE(std::string(c.language) + " case " + std::to_string(c.name[0]));
    BrowsedFolder refused = BrowseTo(c.name, c.language);
    EXPECT_EQ(refused.chosen, "") << "the caller keeps its folder";
    ASSERT_TRUE(refused.box) << "no box says why";
    EXPECT_EQ(refused.box->Caption, c.caption);
    EXPECT_EQ(refused.box->Text, c.text);
    EXPECT_EQ(refused.box->Buttons.size(), 1u);
    EXPECT_TRUE(refused.box->HasIcon);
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
