#pragma once
// Deflate streams, gzip files and zip archives made by zlib with the settings a test asks for,
// as other programs write them.
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sfx {

struct DeflateSettings {
  int Level = Z_DEFAULT_COMPRESSION;
  int Strategy = Z_DEFAULT_STRATEGY;
  int WindowBits = 15;
  int MemoryLevel = 8;
};

// A raw deflate stream of Data.
inline std::vector<uint8_t> Deflated(const std::vector<uint8_t>& data, const DeflateSettings& settings = {}) {
  z_stream stream{};
  if (deflateInit2(&stream, settings.Level, Z_DEFLATED, -settings.WindowBits, settings.MemoryLevel,
                   settings.Strategy) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

inline void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline uint32_t Crc32Of(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// A gzip file of Data with its original name in the header, as gzip -9 writes it.
inline std::vector<uint8_t> GzipBytes(const std::vector<uint8_t>& data, const std::string& name = "changelog",
                                      int level = 9) {
  std::vector<uint8_t> file = {0x1F, 0x8B, 8, 8, 0x12, 0x34, 0x56, 0x78, 2, 3};
  file.insert(file.end(), name.begin(), name.end());
  file.push_back(0);
  const std::vector<uint8_t> stream = Deflated(data, {.Level = level});
  file.insert(file.end(), stream.begin(), stream.end());
  PutLittle(file, Crc32Of(data), 4);
  PutLittle(file, static_cast<uint32_t>(data.size()), 4);
  return file;
}

struct ZipEntry {
  std::string Name;
  std::vector<uint8_t> Data;
  bool Stored = false;  // kept as it is rather than deflated
};

// A zip archive of Entries, as a Java archiver writes one: each entry behind its local header,
// then the central directory.
inline std::vector<uint8_t> ZipBytes(const std::vector<ZipEntry>& entries) {
  std::vector<uint8_t> file;
  std::vector<uint8_t> directory;
  for (const ZipEntry& entry : entries) {
    const std::vector<uint8_t> data = entry.Stored ? entry.Data : Deflated(entry.Data);
    const uint32_t offset = static_cast<uint32_t>(file.size());
    const auto header = [&](std::vector<uint8_t>& out, bool central) {
      PutLittle(out, central ? 0x02014B50 : 0x04034B50, 4);
      if (central) PutLittle(out, 20, 2);
      PutLittle(out, 20, 2);
      PutLittle(out, 0, 2);
      PutLittle(out, entry.Stored ? 0 : 8, 2);
      PutLittle(out, 0x5A3C6E21, 4);  // time and date
      PutLittle(out, Crc32Of(entry.Data), 4);
      PutLittle(out, static_cast<uint32_t>(data.size()), 4);
      PutLittle(out, static_cast<uint32_t>(entry.Data.size()), 4);
      PutLittle(out, static_cast<uint32_t>(entry.Name.size()), 2);
      PutLittle(out, 0, 2);
      if (central) {
        PutLittle(out, 0, 2);
        PutLittle(out, 0, 2);
        PutLittle(out, 0, 2);
        PutLittle(out, 0, 4);
        PutLittle(out, offset, 4);
      }
      out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    };
    header(file, false);
    file.insert(file.end(), data.begin(), data.end());
    header(directory, true);
  }
  const uint32_t directory_offset = static_cast<uint32_t>(file.size());
  file.insert(file.end(), directory.begin(), directory.end());
  PutLittle(file, 0x06054B50, 4);
  PutLittle(file, 0, 4);
  PutLittle(file, static_cast<uint32_t>(entries.size()), 2);
  PutLittle(file, static_cast<uint32_t>(entries.size()), 2);
  PutLittle(file, static_cast<uint32_t>(directory.size()), 4);
  PutLittle(file, directory_offset, 4);
  PutLittle(file, 0, 2);
  return file;
}

// A Java archive's class files as one build makes them: class-like bytes (a change log's
// text), another build's differing from them in one byte of one file.
inline std::vector<ZipEntry> ClassFiles(int count, int build);

// Text like a change log of Entries entries, the newest first: a log with one more entry is
// the next version of one with fewer.
inline std::vector<uint8_t> ChangeLogText(int entries) {
  static const char* const kWords[] = {"fix", "crash", "when", "the", "folder", "is", "empty", "update",
                                       "translation", "new", "option", "for", "backup", "of", "files", "log"};
  std::string text;
  for (int entry = entries; entry > 0; --entry) {
    uint32_t seed = static_cast<uint32_t>(entry) * 7919u;
    text += "sfxpatch (" + std::to_string(entry) + ".0) stable; urgency=medium\n\n";
    for (int line = 0; line < 4; ++line) {
      text += "  *";
      for (int word = 0; word < 9; ++word) {
        seed = seed * 1103515245u + 12345u;
        text += ' ';
        text += kWords[(seed >> 16) % 16];
      }
      text += '\n';
    }
    text += "\n -- Maintainer <m@example.org>  " + std::to_string(2000 + entry) + "\n\n";
  }
  return {text.begin(), text.end()};
}

inline std::vector<ZipEntry> ClassFiles(int count, int build) {
  std::vector<ZipEntry> entries;
  for (int i = 0; i < count; ++i) {
    entries.push_back({"org/example/C" + std::to_string(i) + ".class", ChangeLogText(20 + i)});
  }
  entries[static_cast<std::size_t>(count / 2)].Data[100] = static_cast<uint8_t>('A' + build);
  return entries;
}

}  // namespace sfx
