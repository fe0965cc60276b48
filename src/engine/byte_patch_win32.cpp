#include "engine/byte_patch_win32.h"

#include <windows.h>

#include "base/error.h"
#include "base/system_error_win32.h"
#include "codec/byte_patch_data.h"
#include "engine/file_failure_win32.h"
#include "engine/full_path_win32.h"
#include "engine/handle_file_win32.h"
#include "engine/in_place_change_win32.h"
#include "engine/new_file_beside_win32.h"
#include "engine/paged_writer.h"
#include "engine/undo_record.h"
#include "package/patch_data.h"

namespace sfx {
namespace {

constexpr const char* kCannotSave = "Cannot save the original bytes of";
constexpr const char* kCannotWrite = "Cannot write file";

}  // namespace

void ApplyBytePatch(const ContainedTarget& target, const TFileItem& item) {
  const BytePatch patch = ParseBytePatch(PatchDataOf(item));
  const OpenedFile file = OpenForChangeInPlace(target, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ);
  HandleFile io(file.Handle.Get(), HandleFile::WriteFailure::System);
  PagedPatch pages(patch);
  NewFileBeside undo(target, kCannotSave, target.Path());
  HandleFile record(undo.Handle(), HandleFile::WriteFailure::System);
  const char* step = kCannotSave;
  try {
    const FileIdentity identity = file.Identity();
    WriteUndoRecord(io, patch, pages, {.Index = identity.Index, .Volume = identity.Volume}, record);
    // On disk before the file changes: after a power cut too, a record that is not whole
    // says that the file was never written.
    if (!FlushFileBuffers(undo.Handle())) ThrowLastSystemError();
    step = kCannotWrite;
    // Nothing is allocated from here on: a failure is the file's.
    if (io.Length() != patch.NewLength) io.SetLength(patch.NewLength);
    pages.Write(io);
    // The record goes when the item ends: the new bytes must be on disk before, or a power
    // cut could leave a file half-written with no record to put it back.
    if (!FlushFileBuffers(file.Handle.Get())) ThrowLastSystemError();
  } catch (const Error& failure) {
    std::string message = FileFailureText(step, target.Path(), failure.SystemCode(), failure.Message());
    FailureCause cause = FailureCause::Unknown;
    if (step == kCannotWrite) {
      cause = FailureCause::Undone;
      try {
        PutBack(record, io);
        // The record goes only once what it put back is on disk.
        if (!FlushFileBuffers(file.Handle.Get())) ThrowLastSystemError();
      } catch (...) {
        undo.Keep();
        cause = FailureCause::ChangedInPart;
        message += ". The file is damaged: it could not be put back as it was. What the patch overwrote is kept in \"";
        message += PathForMessages(undo.Path());
        message += '"';
      }
    }
    throw Error(std::move(message), failure.SystemCode(), cause);
  }
}

}  // namespace sfx
