#include "flow/usage_box_win32.h"

#include <windows.h>

#include <string>

#include "flow/command_texts.h"
#include "ui/display_text_win32.h"
#include "ui/message_box_win32.h"
#include "ui/widgets/gdi_objects_win32.h"

namespace sfx {
namespace {

// The system's message font, which a message box shows its text in.
Font MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return Font();
  return Font(CreateFontIndirectW(&metrics.lfMessageFont));
}

// The tab stops that each left column passes in the message font, whose tabs stop every eight
// average character widths. When the font cannot be measured every line gets one tab.
std::string MeasuredUsageText() {
  const Font font = MessageFont();
  const MemoryDc dc(nullptr);
  if (!font || dc.Get() == nullptr) return UsageText([](std::string_view) { return 0u; });
  const ScopedSelect selected(dc.Get(), font.Get());
  TEXTMETRICW text_metrics{};
  const LONG tab_width = GetTextMetricsW(dc.Get(), &text_metrics) ? 8 * text_metrics.tmAveCharWidth : 0;
  return UsageText([&](std::string_view left) {
    const std::wstring wide = ToDisplayText(left);
    SIZE size{};
    if (tab_width <= 0 || !GetTextExtentPoint32W(dc.Get(), wide.c_str(), static_cast<int>(wide.size()), &size)) {
      return 0u;
    }
    return static_cast<unsigned>(size.cx / tab_width);
  });
}

}  // namespace

void ShowUsageBox() { ShowMessageBox(MeasuredUsageText(), UsageCaptionText(), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL); }

}  // namespace sfx
