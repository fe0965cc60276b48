#pragma once
// A message box owned by the page on screen (none while no page is shown), its texts shown in
// the interface language's code page.
#include <windows.h>

#include <string_view>

#include "base/mixed_text.h"

namespace sfx {

inline constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONERROR | MB_TASKMODAL;            // 0x2010
inline constexpr UINT kConfirmBoxStyle = MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL;  // 0x2021

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style);
int ShowMessageBox(const MixedText& text, std::string_view caption, UINT style);

}  // namespace sfx
