#include "sfxpack_usage.h"

#include <filesystem>

namespace sfx {

std::string OutputPath(const std::string& given, const char* name) {
  std::error_code error;
  if (!std::filesystem::is_directory(given, error)) return given;
  return (std::filesystem::path(given) / name).string();
}

std::string UsageErrorLine(const std::string& problem, const std::string& command) {
  return "sfxpack: " + problem + "; see sfxpack " + (command.empty() ? "" : command + " ") + "--help";
}

}  // namespace sfx
