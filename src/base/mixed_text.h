#pragma once
// Text on its way to the screen, kept in pieces by the encoding each piece is written in, so
// that every piece is converted with its own and the pieces are joined only after conversion.
// The interface's own texts and the package's display texts (product, captions, author,
// document) are in the interface language's code page; paths, file names and the system's
// messages are in UTF-8, so that a name shows as it is whatever the system's code page. A log
// line such as "not found in " followed by a folder holds both.
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

enum class TextSource { Interface, System };

struct TextPiece {
  std::string Bytes;
  TextSource Source = TextSource::Interface;
};

class MixedText {
 public:
  MixedText() = default;
  // A piece in the interface language's code page.
  static MixedText Ui(std::string_view text) { return MixedText(text, TextSource::Interface); }
  // A piece in UTF-8: a path, a file name or a message of the system's.
  static MixedText System(std::string_view text) { return MixedText(text, TextSource::System); }

  MixedText& operator+=(const MixedText& other);
  friend MixedText operator+(MixedText left, const MixedText& right) { return left += right; }

  const std::vector<TextPiece>& Pieces() const { return pieces_; }
  bool Empty() const { return pieces_.empty(); }
  // Every piece's bytes joined, with no conversion.
  std::string Bytes() const;

 private:
  MixedText(std::string_view text, TextSource source);
  std::vector<TextPiece> pieces_;  // never holds an empty piece
};

}  // namespace sfx
