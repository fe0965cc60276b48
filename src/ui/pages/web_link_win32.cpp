#include "ui/pages/web_link_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "base/colours.h"
#include "base/web_address.h"
#include "ui/display_text_win32.h"

namespace sfx {

void OpenWebAddress(const std::string& address) {
  if (!IsWebLinkAddress(address)) return;
  // Whether a browser came up is the shell's to report; the page goes on either way.
  ShellExecuteW(nullptr, L"open", ToDisplayText(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void ConnectWebLabel(Label& label, const WebLabel& web, WebOpener open) {
  if (!web.Shown || web.Address.empty()) return;
  label.SetClickHandler([address = web.Address, open = std::move(open)] {
    if (IsWebLinkAddress(address)) open(address);
  });
  label.SetMouseEnterHandler([&label] { label.SetTextColour(Red); });
  label.SetMouseLeaveHandler([&label] { label.SetTextColour(Blue); });
}

}  // namespace sfx
