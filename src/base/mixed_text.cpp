/*
 * Keeps text pieces in order, each tagged with its source; appending merges into the last piece
 * when sources match, and Bytes joins all pieces unconverted.
 */
#include "base/mixed_text.h"

namespace sfx {

MixedText::MixedText(std::string_view text, TextSource source) {
  // An empty text adds no piece, which keeps the no-empty-piece rule.
  if (!text.empty()) pieces_.push_back({std::string(text), source});
}

MixedText& MixedText::operator+=(const MixedText& other) {
  for (const auto& piece : other.pieces_) {
    // Neighbours from one source join: they convert alike.
    if (!pieces_.empty() && pieces_.back().Source == piece.Source) {
      pieces_.back().Bytes += piece.Bytes;
    } else {
      pieces_.push_back(piece);
    }
  }
  return *this;
}

std::string MixedText::Bytes() const {
  std::string joined;
  for (const auto& piece : pieces_) joined += piece.Bytes;
  return joined;
}

}  // namespace sfx
