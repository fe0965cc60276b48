/*
 * Resolves an output path into an existing folder, and formats the one-line usage error that
 * points to the matching --help.
 */
#include "sfxpack_usage.h"

#include <filesystem>

#include "authoring/platform/utf8_path.h"

namespace sfx {

std::string OutputPath(const std::string& given, const char* name) {
  std::error_code error;
  // A failed check, such as a missing path, sets error instead of throwing and counts as not a
  // folder, so Given is returned unchanged.
  if (!std::filesystem::is_directory(PathOfText(given), error)) return given;
  return TextOfPath(PathOfText(given) / name);
}

std::string UsageErrorLine(const std::string& problem, const std::string& command) {
  return "sfxpack: " + problem + "; see sfxpack " + (command.empty() ? "" : command + " ") + "--help";
}

}  // namespace sfx
