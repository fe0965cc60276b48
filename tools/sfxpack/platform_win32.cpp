#include "platform.h"

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <string_view>

namespace sfx {
namespace {

// Where the whole characters of Text end: a UTF-8 sequence cut off at its end waits for the
// rest of it, which the next write brings.
std::size_t WholeCharactersEnd(const std::string& text) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, text.size()); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: its lead lies further back
    const std::size_t width = (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 1;
    return width > back ? text.size() - back : text.size();
  }
  return text.size();
}

// Hands sfxpack's UTF-8 to a console as UTF-16, a line at a time. The C library would pass the
// bytes to the console as they are (read in the console's code page) or convert them once more
// from its own code page: a name in any letters beyond ASCII came out as other letters.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}
  ~ConsoleBuffer() override { Write(pending_.size()); }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char one = traits_type::to_char_type(c);
    xsputn(&one, 1);
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    pending_.append(text, static_cast<std::size_t>(count));
    if (const std::size_t line_end = pending_.rfind('\n'); line_end != std::string::npos) Write(line_end + 1);
    return count;
  }

  int sync() override {
    Write(WholeCharactersEnd(pending_));
    return 0;
  }

 private:
  // Writes the first Size bytes of what is pending, up to the last whole character.
  void Write(std::size_t size) {
    const std::string_view text = std::string_view(pending_).substr(0, std::min(size, WholeCharactersEnd(pending_)));
    if (text.empty()) return;
    // Bytes that are no UTF-8 (none of sfxpack's) come out as U+FFFD.
    std::wstring wide(text.size(), L'\0');
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                           static_cast<int>(wide.size()));
    for (int done = 0; done < length;) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(length - done), &written, nullptr) ||
          written == 0) {
        break;  // a console that takes nothing more: the text is lost, as a closed pipe's would be
      }
      done += static_cast<int>(written);
    }
    pending_.erase(0, text.size());
  }

  HANDLE console_;
  std::string pending_;
};

// A buffer that writes to the console behind Handle; nothing when Handle is no console (a file,
// a pipe), whose bytes the C library passes on as they are.
std::unique_ptr<std::streambuf> ConsoleBufferFor(DWORD handle) {
  HANDLE console = GetStdHandle(handle);
  DWORD mode = 0;
  if (console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return nullptr;
  return std::make_unique<ConsoleBuffer>(console);
}

}  // namespace

std::filesystem::path RunningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // cut short: try a larger buffer
  }
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

Utf8Console::Utf8Console() : out_(ConsoleBufferFor(STD_OUTPUT_HANDLE)), err_(ConsoleBufferFor(STD_ERROR_HANDLE)) {
  if (out_) previous_out_ = std::cout.rdbuf(out_.get());
  if (err_) previous_err_ = std::cerr.rdbuf(err_.get());
}

Utf8Console::~Utf8Console() {
  if (out_) {
    std::cout.flush();
    std::cout.rdbuf(previous_out_);
  }
  if (err_) {
    std::cerr.flush();
    std::cerr.rdbuf(previous_err_);
  }
}

}  // namespace sfx
