#include "flow/run_log_frame.h"

#include "base/cp1251.h"
#include "base/language.h"
#include "base/text.h"

namespace sfx {
namespace {

MixedText Label(std::string_view russian, std::string_view english) {
  return MixedText::Ui(PickText(russian, english) + ": ");
}

// Value with zeros before it up to Width digits. IntToStr, not a printf: the installer carries
// no printf machinery.
std::string Padded(int value, std::size_t width) {
  std::string digits = IntToStr(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string FormatLogTime(const LogTime& time) {
  return Padded(time.Year, 4) + "-" + Padded(time.Month, 2) + "-" + Padded(time.Day, 2) + " " + Padded(time.Hour, 2) +
         ":" + Padded(time.Minute, 2) + ":" + Padded(time.Second, 2);
}

std::vector<MixedText> LogHeaderLines(const LogStart& start) {
  std::vector<MixedText> lines;
  lines.push_back(Label("Установщик"_cp1251, "Installer") + MixedText::System(start.Installer) +
                  MixedText::System(start.Version.empty() ? "" : " " + start.Version));
  if (start.Product && !start.Product->empty()) {
    lines.push_back(Label("Продукт"_cp1251, "Product") + MixedText::Ui(*start.Product));
  }
  if (start.Destination) {
    lines.push_back(Label("Папка для установки"_cp1251, "Destination") + MixedText::System(*start.Destination));
  }
  // A line that ends in a blank would hide that nothing was given.
  lines.push_back(Label("Параметры"_cp1251, "Arguments") +
                  (start.Arguments.empty() ? MixedText::Ui(PickText("(нет)"_cp1251, "(none)"))
                                           : MixedText::System(start.Arguments)));
  const WindowsVersion& windows = start.Windows;
  lines.push_back(Label("Система"_cp1251, "System") +
                  MixedText::Ui("Windows " + IntToStr(windows.Major) + "." + IntToStr(windows.Minor) + "." +
                                IntToStr(windows.Build) + ", " +
                                PickText("кодовая страница "_cp1251, "code page ") + IntToStr(start.CodePage)));
  lines.push_back(Label("Начало"_cp1251, "Started") + MixedText::Ui(FormatLogTime(start.Started)));
  lines.emplace_back();
  return lines;
}

std::vector<MixedText> LogFooterLines(const LogTime& finished, unsigned exit_code) {
  return {MixedText(), Label("Окончание"_cp1251, "Finished") + MixedText::Ui(FormatLogTime(finished)),
          Label("Код завершения"_cp1251, "Exit code") + MixedText::Ui(IntToStr(exit_code))};
}

}  // namespace sfx
