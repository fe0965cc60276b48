#include "flow/command_texts.h"

#include "base/cp1251.h"
#include "base/language.h"

namespace sfx {

std::string UsageCaptionText() { return PickText("Параметры командной строки"_cp1251, "Command line"); }

std::string UsageText() {
  return PickText(
      "/S\tобновление без окон, без участия пользователя\r\n"
      "/D=ПАПКА\tпапка для установки вместо указанной в пакете\r\n"
      "/ACCEPT\tпринять лицензионное соглашение (с /S)\r\n"
      "/BACKUP\tсохранить копии файлов перед изменением (с /S);\r\n"
      "\t/BACKUP=0 - не сохранять\r\n"
      "/LOG=ФАЙЛ\tзаписать журнал обновления в ФАЙЛ (UTF-8)\r\n"
      "/?\tэта справка\r\n"
      "\r\n"
      "Код завершения с /S:\r\n"
      "0\tвсе файлы обновлены\r\n"
      "1\tпакет не читается или неверные параметры\r\n"
      "2\tлицензионное соглашение не принято\r\n"
      "3\tфайл не обновлён (ошибка или пропуск)\r\n"
      "4\tэто обновление уже запущено\r\n"
      "5\tпапка для установки не существует\r\n"
      "6\tобновление не установлено, ни один файл не изменён"_cp1251,
      "/S\tupdate without pages, unattended\r\n"
      "/D=FOLDER\tdestination folder instead of the package's\r\n"
      "/ACCEPT\taccept the license agreement (with /S)\r\n"
      "/BACKUP\tback up the files before they are changed (with /S);\r\n"
      "\t/BACKUP=0 makes no backups\r\n"
      "/LOG=FILE\twrite the update log to FILE (UTF-8)\r\n"
      "/?\tthis help\r\n"
      "\r\n"
      "Exit code with /S:\r\n"
      "0\tevery file updated\r\n"
      "1\tthe package cannot be read, or bad arguments\r\n"
      "2\tthe license agreement was not accepted\r\n"
      "3\ta file was not updated (failed or skipped)\r\n"
      "4\tthis update is already running\r\n"
      "5\tthe destination folder does not exist\r\n"
      "6\tthe update was not installed, no file was changed");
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
