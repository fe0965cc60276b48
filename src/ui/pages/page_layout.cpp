/*
 * Builds the page table step by step. Add appends an entry and returns its index, and PlaceControl
 * and PlaceBelow edit the entries already added. Take moves the finished table out, so the builder
 * holds nothing afterwards.
 */
#include "ui/pages/page_layout.h"

#include <string>

namespace sfx {

FontSpec PageFont() { return FontSpec{.Face = std::string(kPageFontFace), .Height = kPageFontHeight}; }

PageLayoutBuilder::PageLayoutBuilder(MixedText caption, int32_t width, int32_t height) {
  layout_.Caption = std::move(caption);
  layout_.Width = width;
  layout_.Height = height;
}

// The parent is read through at, so a parent index must already be in the table. A child starts
// with its parent's background colour as it stands at this call.
int PageLayoutBuilder::Add(std::string_view name, ControlKind kind, int parent, MixedText text) {
  ControlLayout control;
  control.Name = name;
  control.Kind = kind;
  control.Parent = parent;
  control.Text = std::move(text);
  control.Font = PageFont();
  control.BackColour = parent == kOnPage ? DialogColour : (*this)[parent].BackColour;
  layout_.Controls.push_back(std::move(control));
  return static_cast<int>(layout_.Controls.size()) - 1;
}

void PageLayoutBuilder::PlaceControl(int control, int32_t left, int32_t top, int32_t width, int32_t height,
                                     std::optional<uint32_t> back_colour) {
  ControlLayout& placed = (*this)[control];
  // Each call resets the font and the text colour to Black, so a colour set on the entry before
  // placing it is lost.
  placed.Font = PageFont();
  placed.TextColour = Black;
  if (left != kKeep) placed.Place.Left = left;
  if (top != kKeep) placed.Place.Top = top;
  if (width != kKeep) placed.Place.Width = width;
  if (height != kKeep) placed.Place.Height = height;
  if (back_colour) placed.BackColour = *back_colour;
}

void PageLayoutBuilder::PlaceBelow(int control) {
  const int parent = (*this)[control].Parent;
  // Walks back past controls of other parents to the nearest earlier sibling. For the progress
  // page's separator, that sibling is the content panel at index 0.
  for (int before = control - 1; before >= 0; --before) {
    const ControlLayout& sibling = (*this)[before];
    if (sibling.Parent != parent) continue;
    ControlLayout& placed = (*this)[control];
    placed.Place.Left = sibling.Place.Left;
    placed.Place.Top = sibling.Place.Bottom() + kPageMargin;
    return;
  }
}

}  // namespace sfx
