/*
 * Each call returns a new string picked at that moment, so a text fetched after the interface
 * language changes follows the new language.
 */
#include "ui/pages/page_texts.h"

#include "base/cp1251.h"
#include "base/language.h"

namespace sfx {

std::string CancelText() { return PickText("Отмена"_cp1251, "Cancel"); }

std::string CloseText() { return PickText("Закрыть"_cp1251, "Close"); }

std::string ErrorCaptionText() { return PickText("Ошибка"_cp1251, "Error"); }

std::string QuitConfirmText() {
  // Three sentences separated by CR LF, so the message box shows them on separate lines.
  return PickText(
      "Обновление не завершено. Если выйти сейчас, программа не будет обновлена.\r\n"
      "Для завершения обновления потребуется запустить этот патч ещё раз.\r\n"
      "Вы настаиваете на выходе?"_cp1251,
      "Update is not complete.  If you quit now, the program will not be installed.\r\n"
      "You may run this program again at a later time to complete the Update.\r\n"
      "Are you sure to quit?");
}

std::string WrongFolderText() { return PickText("Папка для установки не существует !"_cp1251, "Wrong folder selected !"); }

}  // namespace sfx
