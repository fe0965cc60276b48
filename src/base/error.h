#pragma once
// The one kind of failure the program raises: an exception carrying one message text. It is
// caught only where the program decides what a failure means (package load, item action,
// update run).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

namespace sfx {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kOutOfMemory = "Out of memory";

[[noreturn]] void ThrowStreamReadError();
[[noreturn]] void ThrowStreamWriteError();
[[noreturn]] void ThrowOutOfMemory();

// A zero-filled buffer of Size bytes; an allocation failure becomes "Out of memory".
std::vector<uint8_t> AllocateBytes(std::size_t size);

}  // namespace sfx
