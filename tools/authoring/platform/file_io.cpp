/*
 * Reads a whole file into memory, and writes files through a partial neighbour that is renamed
 * into place on success. OutputFile holds the final and partial names, the stream and a flag
 * telling the destructor whether the partial file still needs removing. Write appends to the
 * partial file, and Commit closes it, marks it executable if asked and moves it over the final
 * name. Fail and the destructor both delete the partial file.
 */
#include "authoring/platform/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "authoring/platform/move_into_place.h"
#include "authoring/platform/utf8_path.h"
#include "base/error.h"

namespace sfx {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void FailReading(const std::string& path, const std::string& reason) {
  throw Error("Cannot read \"" + path + "\": " + reason);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  // The stream opens the path as the system reads it (UTF-8, sfxpack's code page); the
  // library's path type is asked only why it could not.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::error_code error;
  const fs::file_status status = fs::status(PathOfText(path), error);
  // Reasons are tried in order of how much they tell: a missing file, then a folder, then errno
  // from the failed open.
  if (!in && !fs::exists(status)) FailReading(path, "no such file");
  if (fs::is_directory(status)) FailReading(path, "it is a folder");
  if (!in) FailReading(path, std::strerror(errno));
  // The stream was opened at the end (ate), so the read position is the file's size.
  const std::streamoff size = in.tellg();
  if (size < 0) FailReading(path, "its size cannot be told");
  std::vector<uint8_t> bytes = OutOfMemoryAsError([&] { return std::vector<uint8_t>(static_cast<std::size_t>(size)); });
  // Back to the start for one read of every byte.
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) FailReading(path, "the file could not be read to its end");
  return bytes;
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  OutputFile out(path);
  out.Write(bytes);
  out.Commit();
}

OutputFile::OutputFile(std::string path) : path_(std::move(path)), partial_(path_ + ".partial") {
  out_.open(partial_, std::ios::binary | std::ios::trunc);
  // The partial name is ours: messages name the file the user asked for.
  if (!out_) throw Error("Cannot create \"" + path_ + "\": " + std::strerror(errno));
}

// Runs for an object left uncommitted, an exception included, so an abandoned write leaves no
// partial file.
OutputFile::~OutputFile() {
  if (finished_) return;
  out_.close();
  std::remove(partial_.c_str());
}

void OutputFile::Fail(const std::string& what) {
  out_.close();
  std::remove(partial_.c_str());
  finished_ = true;  // the partial file is gone already
  throw Error(what);
}

void OutputFile::Write(std::span<const uint8_t> bytes) {
  out_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out_) Fail("Cannot write \"" + path_ + "\" (is the disk full?)");
}

void OutputFile::Commit(bool executable) {
  // Closing flushes the stream, so a full disk may show only here.
  out_.close();
  if (!out_) Fail("Cannot write \"" + path_ + "\" (is the disk full?)");
  std::error_code error;
  if (executable) {
    fs::permissions(PathOfText(partial_), fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
  }
  const std::string refused = MoveIntoPlace(partial_, path_);
  // On a refused move, Fail removes the partial file, and a file already under the final name
  // stays as it was.
  if (!refused.empty()) Fail("Cannot write \"" + path_ + "\": " + refused);
  finished_ = true;
}

}  // namespace sfx
