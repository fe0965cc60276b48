#pragma once
// The link label at the foot of the document and setup pages. By default it shows the maker's
// address in the colours of a link and reacts to nothing; a package can give it a text and an
// address that a click opens, or hide it.
#include <cstdint>
#include <string>

#include "package/update_file.h"
#include "ui/pages/page_layout.h"

namespace sfx {

struct WebLabel {
  bool Shown = true;
  std::string Text;     // in the package's code page
  std::string Address;  // what a click opens; empty: the label reacts to nothing
  bool FromPackage = false;
};

// The maker's address, which opens nothing.
WebLabel DefaultWebLabel();

// What the package asks for. An address that IsWebLinkAddress refuses opens nothing: the
// label then shows its text and reacts to nothing, as the default one does.
WebLabel PickWebLabel(const TUpdateFile& update);

// Adds the label on the page at Left, Top, 15 pixels high: the default one 100 pixels wide, a
// package's text as wide as the room up to Right. A hidden label is still in the table (the
// pages find their controls by index) but has no window to see or click.
// The gap between a package's label and the button to its right.
inline constexpr int32_t kWebLabelGap = 10;

int AddWebLabel(PageLayoutBuilder& page, const WebLabel& label, int32_t left, int32_t top, int32_t right);

}  // namespace sfx
