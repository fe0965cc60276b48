#pragma once
// Why a file could not be changed, said so that the user can act on it.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace sfx {

inline constexpr const char* kFolderInTheWay = "A folder of that name is in the way";
inline constexpr const char* kReadOnly = "The file is read-only";
inline constexpr const char* kOtherNames = "Other names (hard links) lead to the same file, which may lie outside the destination folder";

// Raises "<What> "<full path of Path>". <reason>" for the system's Code. Access denied to a name
// that a folder holds, or to a read-only file, is no matter of rights: the reason says what is in
// the way and the failure carries no system code. A file that another program holds (a sharing
// violation, or access denied that the file's rights do not explain: asking again for
// ProbeAccess with every sharing allowed is not refused) is marked FileInUse; only what is left
// of access denied carries that code on, so that the user is told to run the update as
// administrator for nothing else.
[[noreturn]] void ThrowFileFailure(std::string_view what, const std::wstring& path, const std::wstring& long_path,
                                   DWORD code, DWORD probe_access);

// "<What> "<full path of Path>". <reason>": the system's text for Code, or Fallback (a
// failure's own message) when there is no code.
std::string FileFailureText(std::string_view what, const std::wstring& path, uint32_t code,
                            std::string_view fallback = {});

// Raises "<What> "<full path of Path>". <Reason>" with no system code.
[[noreturn]] void ThrowFileRefusal(std::string_view what, const std::wstring& path, std::string_view reason);

}  // namespace sfx
