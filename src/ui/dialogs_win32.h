#pragma once
// The modal dialogs of the interface. Texts are interface texts (already picked in the
// interface language); an empty caption or title gives the dialog's default one.
#include <string>
#include <string_view>

#include "base/mixed_text.h"

namespace sfx {

// A question with OK and Cancel; true only when the user chose OK.
bool ConfirmBox(std::string_view text, std::string_view caption);

// A question with Retry and Cancel; true only when the user chose Retry.
bool RetryBox(const MixedText& text, std::string_view caption);

// An error notice with OK.
void ErrorBox(std::string_view text, std::string_view caption);
// The same for a text that quotes a path or a system message beside interface text.
void ErrorBox(const MixedText& text, std::string_view caption);

// The shell's folder browser, owned by the page on screen, with Initial preselected. The chosen
// folder ends with one backslash; the empty text means the user cancelled.
std::wstring ChooseFolder(std::wstring_view initial_folder, std::string_view title);

}  // namespace sfx
