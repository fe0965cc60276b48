#pragma once
// What a click on the pages' web label does: it opens the label's address with the shell, in
// the user's browser or mail program.
#include <functional>
#include <string>

#include "ui/pages/web_label.h"
#include "ui/widgets/label_win32.h"

namespace sfx {

// Opens an address; tests give one that records it instead.
using WebOpener = std::function<void(const std::string& address)>;

// The shell's "open" of Address. The address comes from the package, so it is checked here
// again: one that IsWebLinkAddress refuses is never handed to the shell.
void OpenWebAddress(const std::string& address);

// Makes Label a link to Web's address: a click (or Space or Enter) passes the address to Open
// when it is a web link address, and the text turns Red while the mouse is over it. A label
// without an address is left as it is: disabled, reacting to nothing.
void ConnectWebLabel(Label& label, const WebLabel& web, WebOpener open);

}  // namespace sfx
