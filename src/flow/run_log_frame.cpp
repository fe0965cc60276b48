/*
 * Builds the log file's opening and closing lines. Each line is a label picked in the interface
 * language at the moment of the call, then a value. Names and paths are marked as system text;
 * numbers and times as interface text. FormatLogTime gives both the header's start time and the
 * footer's end time as "YYYY-MM-DD HH:MM:SS". No state is kept between calls, so header and footer
 * can be built in any order.
 */
#include "flow/run_log_frame.h"

#include <iterator>

#include "base/cp1251.h"
#include "base/language.h"
#include "base/text.h"

namespace sfx {
namespace {

// Value's digits at the end of Text, with zeros before them up to Width. No printf and no
// chain of temporary strings: every download of the installer carries this code.
void AppendNumber(std::string& text, uint64_t value, std::size_t width = 1) {
  const std::string digits = IntToStr(static_cast<int64_t>(value));
  // A shorter number is padded with zeros: 7 with width 2 gives "07". A longer one is kept whole:
  // 12345 with width 4 gives "12345".
  if (digits.size() < width) text.append(width - digits.size(), '0');
  text += digits;
}

// "Label: " in the interface language, then Value.
MixedText Line(std::string_view russian, std::string_view english, const MixedText& value) {
  std::string label(PickText(russian, english));
  label += ": ";
  return MixedText::Ui(label) + value;
}

}  // namespace

std::string FormatLogTime(const LogTime& time) {
  // Each field has its width and the character after it. The last field has none, so Year 5, Month
  // 3, Day 9, 7:04:00 gives "0005-03-09 07:04:00".
  const struct {
    int Value;
    std::size_t Width;
    char After;
  } fields[] = {{time.Year, 4, '-'},   {time.Month, 2, '-'},  {time.Day, 2, ' '},
                {time.Hour, 2, ':'},   {time.Minute, 2, ':'}, {time.Second, 2, '\0'}};
  std::string text;
  for (const auto& field : fields) {
    // A negative field prints as zeros of its width, never as a minus sign.
    AppendNumber(text, static_cast<uint64_t>(field.Value < 0 ? 0 : field.Value), field.Width);
    if (field.After != '\0') text += field.After;
  }
  return text;
}

std::vector<MixedText> LogHeaderLines(const LogStart& start) {
  std::vector<MixedText> lines;
  std::string installer = start.Installer;
  // The blank comes only with a version, so "setup" and "1.2" give "setup 1.2", and "setup" alone
  // has no trailing blank.
  if (!start.Version.empty()) installer += " " + start.Version;
  lines.push_back(Line("Установщик"_cp1251, "Installer", MixedText::System(installer)));
  // An empty product name counts as none and gives no line.
  if (start.Product && !start.Product->empty()) {
    lines.push_back(Line("Продукт"_cp1251, "Product", MixedText::Ui(*start.Product)));
  }
  if (start.Destination) {
    lines.push_back(Line("Папка для установки"_cp1251, "Destination", MixedText::System(*start.Destination)));
  }
  // A line that ends in a blank would hide that nothing was given.
  lines.push_back(Line("Параметры"_cp1251, "Arguments",
                       start.Arguments.empty() ? MixedText::Ui(PickText("(нет)"_cp1251, "(none)"))
                                               : MixedText::System(start.Arguments)));
  std::string system = "Windows ";
  const unsigned numbers[] = {start.Windows.Major, start.Windows.Minor, start.Windows.Build};
  for (const unsigned& number : numbers) {
    // Dots go between the numbers, not before the first: 10, 0, 19045 give "Windows 10.0.19045".
    if (&number != std::begin(numbers)) system += '.';
    AppendNumber(system, number);
  }
  system += ", ";
  system += PickText("кодовая страница "_cp1251, "code page ");
  AppendNumber(system, start.CodePage);
  lines.push_back(Line("Система"_cp1251, "System", MixedText::Ui(system)));
  lines.push_back(Line("Начало"_cp1251, "Started", MixedText::Ui(FormatLogTime(start.Started))));
  // A blank line ends the header and sets it apart from the lines after it.
  lines.emplace_back();
  return lines;
}

std::vector<MixedText> LogFooterLines(const LogTime& finished, unsigned exit_code) {
  std::string code;
  AppendNumber(code, exit_code);
  // The leading empty line sets the footer apart from the lines before it.
  return {MixedText(), Line("Окончание"_cp1251, "Finished", MixedText::Ui(FormatLogTime(finished))),
          Line("Код завершения"_cp1251, "Exit code", MixedText::Ui(code))};
}

}  // namespace sfx
