/*
 * Builds a BY_HANDLE_FILE_INFORMATION for an open handle from two GetFileInformationByHandleEx
 * queries and the file index that only ntdll's NtQueryInformationFile gives, taking the volume
 * serial number from the caller. FileIndex looks the ntdll functions up on each call and turns a
 * failing status into a Win32 code for GetLastError, so FileInformationOnVolume reports every
 * failure in the same way.
 */
#include "engine/file_information_win32.h"

#include "base/system_library_win32.h"

namespace sfx {
namespace {

// The file's index on its volume: FILE_INTERNAL_INFORMATION, which only ntdll's call gives.
constexpr int kFileInternalInformation = 6;
struct IoStatusBlock {
  void* Status;
  ULONG_PTR Information;
};
using QueryInformationFile = LONG(WINAPI*)(HANDLE, IoStatusBlock*, void*, ULONG, int);
using StatusToError = ULONG(WINAPI*)(LONG);

bool FileIndex(HANDLE file, uint64_t& index) {
  // ntdll is in every process, loaded before any code of ours runs. (Looked up at each call:
  // the installer keeps no function-local statics set at run time, see src/CMakeLists.txt.)
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto query = FunctionOf<QueryInformationFile>(ntdll, "NtQueryInformationFile");
  const auto to_error = FunctionOf<StatusToError>(ntdll, "RtlNtStatusToDosError");
  if (query == nullptr || to_error == nullptr) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return false;
  }
  IoStatusBlock status{};
  LARGE_INTEGER value{};
  // The index goes into an eight-byte LARGE_INTEGER; a negative status is an NTSTATUS failure,
  // turned into the matching Win32 code.
  const LONG result = query(file, &status, &value, sizeof(value), kFileInternalInformation);
  if (result < 0) {
    SetLastError(to_error(result));
    return false;
  }
  index = static_cast<uint64_t>(value.QuadPart);
  return true;
}

}  // namespace

bool FileInformationOnVolume(HANDLE file, uint32_t volume, BY_HANDLE_FILE_INFORMATION& info) {
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  uint64_t index = 0;
  if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof(basic)) ||
      !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof(standard)) || !FileIndex(file, index)) {
    return false;
  }
  const auto time = [](const LARGE_INTEGER& value) {
    // The times arrive as 64-bit counts: the low 32 bits become dwLowDateTime and the high 32 bits
    // dwHighDateTime, so 0x0000000100000002 gives low 2 and high 1.
    return FILETIME{static_cast<DWORD>(value.QuadPart), static_cast<DWORD>(static_cast<uint64_t>(value.QuadPart) >> 32)};
  };
  info.dwFileAttributes = basic.FileAttributes;
  info.ftCreationTime = time(basic.CreationTime);
  info.ftLastAccessTime = time(basic.LastAccessTime);
  info.ftLastWriteTime = time(basic.LastWriteTime);
  info.dwVolumeSerialNumber = volume;
  info.nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(standard.EndOfFile.QuadPart) >> 32);
  info.nFileSizeLow = static_cast<DWORD>(standard.EndOfFile.QuadPart);
  info.nNumberOfLinks = standard.NumberOfLinks;
  // Split the same way: index 0x500000007 gives high 5 and low 7.
  info.nFileIndexHigh = static_cast<DWORD>(index >> 32);
  info.nFileIndexLow = static_cast<DWORD>(index);
  return true;
}

}  // namespace sfx
