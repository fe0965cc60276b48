/*
 * Reads and writes whole files as bytes, raising an Error that names the path when the file cannot
 * be opened, read or written.
 */
#include "authoring/file_io.h"

#include <fstream>

#include "base/error.h"

namespace sfx {

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw Error("Cannot read \"" + path + "\"");
  // The stream was opened at its end, so tellg gives the file's size; the buffer is sized from it
  // before rewinding to read everything.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) throw Error("Cannot read \"" + path + "\"");
  return bytes;
}

void WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes) {
  // trunc replaces any earlier content; a failed open makes the write do nothing, so both failures
  // surface at the one check.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Error("Cannot write \"" + path + "\"");
}

}  // namespace sfx
