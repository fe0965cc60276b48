#pragma once
// The one kind of failure the program raises: an exception carrying one message text. It is
// caught only where the program decides what a failure means (package load, item action,
// update run).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace sfx {

// What a user can do about a failure, where the program knows it.
enum class FailureCause : uint8_t {
  Unknown,
  FileInUse,  // another program holds the file: closing it helps, rights would not
  ChangedInPart,  // the file was changed, not wholly as asked: the message says what is left
  Undone,         // the change failed part of the way and the file was put back as it was
};

class Error : public std::exception {
 public:
  // SystemCode: the system's error code behind the failure, when there is one (0: none), so
  // that a caller can tell what kind of help to offer without reading the message.
  explicit Error(std::string message, uint32_t system_code = 0, FailureCause cause = FailureCause::Unknown)
      : message_(std::move(message)), system_code_(system_code), cause_(cause) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }
  uint32_t SystemCode() const noexcept { return system_code_; }
  FailureCause Cause() const noexcept { return cause_; }

 private:
  std::string message_;
  uint32_t system_code_ = 0;
  FailureCause cause_ = FailureCause::Unknown;
};

inline constexpr const char* kStreamReadError = "Stream read error";
inline constexpr const char* kStreamWriteError = "Stream write error";
inline constexpr const char* kOutOfMemory = "Out of memory";

[[noreturn]] void ThrowStreamReadError();
[[noreturn]] void ThrowStreamWriteError();
[[noreturn]] void ThrowOutOfMemory();

// The text a caught failure shows: an Error's own message, "Out of memory" for a failed
// allocation of any kind (a size the library refuses included), else the library's text.
// Called in the handler that caught Failure (by reference), which is how an allocation
// failure is recognised.
std::string MessageOf(const std::exception& failure);

// Runs Work; a failed allocation inside it leaves as the Error "Out of memory", so that the
// places which catch Error see it.
template <typename Work>
decltype(auto) OutOfMemoryAsError(Work&& work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    ThrowOutOfMemory();
  } catch (const std::length_error&) {
    ThrowOutOfMemory();
  }
}

}  // namespace sfx
