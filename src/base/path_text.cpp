#include "base/path_text.h"

namespace sfx {

std::string_view LastCharacter(std::string_view text, const LeadBytes& lead_bytes) {
  // Whether a byte is a lead or a second byte shows only from the start of the text: the
  // second-byte range of these code pages overlaps their lead-byte range.
  std::size_t last = 0;
  for (std::size_t position = 0; position < text.size(); position += lead_bytes.CharSize(text, position)) {
    last = position;
  }
  return text.substr(last);
}

bool EndsWithBackslash(std::string_view text, const LeadBytes& lead_bytes) {
  return LastCharacter(text, lead_bytes) == "\\";
}

std::string WithTrailingBackslash(std::string_view folder, const LeadBytes& lead_bytes) {
  std::string result(folder);
  if (!EndsWithBackslash(folder, lead_bytes)) result.push_back('\\');
  return result;
}

std::string_view FolderOfPath(std::string_view path, const LeadBytes& lead_bytes) {
  std::size_t end = 0;
  for (std::size_t position = 0; position < path.size(); position += lead_bytes.CharSize(path, position)) {
    if (path[position] == '\\') end = position + 1;
  }
  return path.substr(0, end);
}

std::string WithExtension(std::string_view file_name, std::string_view extension) {
  std::string result(file_name.substr(0, file_name.rfind('.')));
  result += extension;
  return result;
}

}  // namespace sfx
