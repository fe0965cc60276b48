#pragma once
// sfxpack run in process for the native tests, and a temporary folder for its files.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "sfxpack_commands.h"

namespace sfx {

class TempDir {
 public:
  TempDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("sfxpack-test-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Path of Name inside, as text; writes Content there when given.
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  std::string Write(const std::string& name, std::string_view content) const {
    std::filesystem::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name, std::ios::binary) << content;
    return File(name);
  }
  std::string Write(const std::string& name, std::span<const uint8_t> content) const {
    return Write(name, std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The [update] section of a manifest that builds: a language and the texts that every run
// shows.
inline std::string Settings(std::string_view language = "en") {
  return "[update]\nlanguage = " + std::string(language) + "\nproduct = Product\ncaption = Product Update\nbutton = Update\n";
}

struct Result {
  int Code = 0;
  std::string Out;
  std::string Err;
};

// Runs sfxpack with Arguments as if it were installed at Program (where it looks for its stub).
inline Result Sfxpack(const std::vector<std::string>& arguments,
                      const std::filesystem::path& program = "/nowhere/sfxpack") {
  std::ostringstream out, err;
  const int code = RunSfxpack(arguments, out, err, {.ProgramPath = program});
  return {code, out.str(), err.str()};
}

}  // namespace sfx
