#pragma once
// Interface texts that more than one page, or a page's window code, uses. Each function picks
// the variant of the current interface language at the moment of the call.
#include <string>
#include <string_view>

namespace sfx {

// The maker's web address on the pages' link labels, the same in both languages.
inline constexpr std::string_view kMakerWebAddress = "www.sfxpatch.org";

std::string CancelText();
std::string CloseText();
std::string ErrorCaptionText();
// The question asked before the progress page's Cancel quits.
std::string QuitConfirmText();
// The setup page's report of a destination that is not an existing folder; the folder
// follows it in parentheses.
std::string WrongFolderText();

}  // namespace sfx
