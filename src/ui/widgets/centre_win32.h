#pragma once
#include <windows.h>

namespace sfx {

// Moves Window, keeping its outer size, to the middle of the screen: left and top are half of
// what the screen has beyond the window, rounded down (an arithmetic right shift, so a window
// larger than the screen goes up and left by the same rule). Then the window is repainted.
// The pages and the folder browser are placed this way.
void CentreOnScreen(HWND window);

}  // namespace sfx
