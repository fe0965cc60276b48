#include "flow/command_texts.h"

#include <algorithm>
#include <iterator>

#include "base/cp1251.h"
#include "base/function_ref.h"
#include "base/language.h"

namespace sfx {

namespace {

// A line of the usage box: a switch or an exit code and what it means, each in Russian and in
// English. A line without a meaning (a heading, a blank line) stands alone.
struct UsageLine {
  std::string_view LeftRussian;
  std::string_view LeftEnglish;
  std::string_view Russian;
  std::string_view English;
};

constexpr UsageLine kUsageLines[] = {
    {"/S", "/S", "обновление без окон, без участия пользователя"_cp1251, "update without pages, unattended"},
    {"/D=ПАПКА"_cp1251, "/D=FOLDER", "папка для установки вместо указанной в пакете"_cp1251,
     "destination folder instead of the package's"},
    {"/ACCEPT", "/ACCEPT", "принять лицензионное соглашение (с /S)"_cp1251, "accept the license agreement (with /S)"},
    {"/BACKUP", "/BACKUP", "сохранить копии файлов перед изменением (с /S);"_cp1251,
     "back up the files before they are changed (with /S);"},
    {"", "", "/BACKUP=0 - не сохранять"_cp1251, "/BACKUP=0 makes no backups"},
    {"/LOG=ФАЙЛ"_cp1251, "/LOG=FILE", "записать журнал обновления в ФАЙЛ (UTF-8)"_cp1251,
     "write the update log to FILE (UTF-8)"},
    {"/?", "/?", "эта справка"_cp1251, "this help"},
    {"", "", "", ""},
    {"Код завершения с /S:"_cp1251, "Exit code with /S:", "", ""},
    {"0", "0", "все файлы обновлены"_cp1251, "every file updated"},
    {"1", "1", "пакет не читается или неверные параметры"_cp1251, "the package cannot be read, or bad arguments"},
    {"2", "2", "лицензионное соглашение не принято"_cp1251, "the license agreement was not accepted"},
    {"3", "3", "файл не обновлён (ошибка или пропуск)"_cp1251, "a file was not updated (failed or skipped)"},
    {"4", "4", "это обновление уже запущено"_cp1251, "this update is already running"},
    {"5", "5", "папка для установки не существует"_cp1251, "the destination folder does not exist"},
    {"6", "6", "обновление не установлено, ни один файл не изменён"_cp1251,
     "the update was not installed, no file was changed"},
};

}  // namespace

std::string UsageCaptionText() { return PickText("Параметры командной строки"_cp1251, "Command line"); }

std::string UsageText(FunctionRef<unsigned(std::string_view)> tab_stops_passed) {
  // The lines come in sections (the switches, the exit codes), set apart by lines without a
  // meaning. Each section's meanings start at one tab stop, the first past its widest left
  // column: a tab moves to the next stop after the text before it, so a left column that
  // passes one stop needs one tab fewer than a short one to reach the same stop.
  const auto has_meaning = [](const UsageLine& line) { return !line.English.empty(); };
  std::string text;
  const UsageLine* const end = std::end(kUsageLines);
  for (const UsageLine* section = std::begin(kUsageLines); section != end;) {
    const UsageLine* const section_end = has_meaning(*section) ? std::find_if_not(section, end, has_meaning) : section + 1;
    unsigned column = 0;
    for (const UsageLine* line = section; line != section_end; ++line) {
      column = std::max(column, tab_stops_passed(PickText(line->LeftRussian, line->LeftEnglish)) + 1);
    }
    for (const UsageLine* line = section; line != section_end; ++line) {
      if (line != std::begin(kUsageLines)) text += "\r\n";
      const std::string left = PickText(line->LeftRussian, line->LeftEnglish);
      text += left;
      if (!has_meaning(*line)) continue;
      text.append(column - tab_stops_passed(left), '\t');
      text += PickText(line->Russian, line->English);
    }
    section = section_end;
  }
  return text;
}

std::string RepeatedSwitchText(const std::string& name) {
  return PickText("Ключ "_cp1251, "") + name +
         PickText(" можно задать только один раз."_cp1251, " may be given only once.");
}
std::string BadArgumentText() { return PickText("Неверный параметр командной строки: "_cp1251, "Invalid command-line argument: "); }

std::string UsageHintText() {
  return PickText("Список параметров: запустите с параметром /?"_cp1251, "Start with /? to see the arguments.");
}

std::string AlreadyRunningText() {
  return PickText("Это обновление уже запущено. Дождитесь его завершения."_cp1251,
                  "This update is already running. Wait until it has finished.");
}

std::string LicenceNotAcceptedText() {
  return PickText("Лицензионное соглашение не принято: нет параметра /ACCEPT"_cp1251,
                  "The license agreement was not accepted: /ACCEPT is missing");
}

std::string UnknownDocumentText() {
  return PickText("Документ пакета не может быть показан: неизвестный тип"_cp1251,
                  "The package's document cannot be shown: unknown type");
}

std::string MissingDestinationText() {
  return PickText("Папка для установки не существует: "_cp1251, "The destination folder does not exist: ");
}

}  // namespace sfx
