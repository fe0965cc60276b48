/*
 * Takes the destination's lock by creating sfxpatch.lock there without sharing and with
 * delete-on-close. A sharing violation means another run holds that file and becomes a plain
 * refusal; every other failure passes on unchanged.
 */
#include "engine/destination_lock_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/path_text.h"
#include "engine/full_path_win32.h"
#include "engine/own_new_file_win32.h"

namespace sfx {

DestinationLock::DestinationLock(const std::wstring& destination) {
  const std::wstring path = WithTrailingBackslash(destination) + L"sfxpatch.lock";
  try {
    file_ = CreateOwnFile(path, GENERIC_WRITE, 0, FILE_FLAG_DELETE_ON_CLOSE, "Cannot create file");
  } catch (const Error& failure) {
    if (failure.SystemCode() != ERROR_SHARING_VIOLATION) throw;
    throw Error("Another installer is updating the folder \"" + FullPathForMessages(destination) +
                "\": wait until it has ended, then start this one again");
  }
}

}  // namespace sfx
