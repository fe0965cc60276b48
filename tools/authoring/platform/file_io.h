#pragma once
// Whole-file reads and writes for the authoring tools and tests. Failures are Errors naming
// the file and the reason.
#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace sfx {

std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Written through an OutputFile: a failure leaves no half-written file.
void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// A file written beside its final place ("PATH.partial") and renamed into place only once it
// is complete, so that a failure, or an interrupted run, never leaves a half-written file under
// the final name and never spoils a file of that name that was there before.
class OutputFile {
 public:
  explicit OutputFile(std::string path);
  ~OutputFile();  // removes the partial file unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::span<const uint8_t> bytes);
  // Closes the file, marks it executable when asked (where the system has such a mark), and
  // moves it into place, replacing a file of that name.
  void Commit(bool executable = false);

 private:
  [[noreturn]] void Fail(const std::string& what);

  std::string path_;
  std::string partial_;
  std::ofstream out_;
  bool finished_ = false;
};

}  // namespace sfx
