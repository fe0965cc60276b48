#pragma once
// A message box with no owner window, its texts shown in the interface language's code page.
#include <windows.h>

#include <string_view>

namespace sfx {

inline constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONERROR | MB_TASKMODAL;            // 0x2010
inline constexpr UINT kConfirmBoxStyle = MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL;  // 0x2021

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style);

}  // namespace sfx
