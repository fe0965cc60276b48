#pragma once
// The file operations of the update run besides the two patches: the backup copy and the simple
// actions. Each acts on a target whose way from the destination has been checked and is held
// (ContainedTarget), and through handles wherever the system allows it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/byte_sink.h"
#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"

namespace sfx {

// Files by identity. A run meets a few thousand files at most, one by one: a list looked
// through is all the lookup that needs, and far less code than a hash table in the installer.
class FileIdentities {
 public:
  bool contains(const FileIdentity& file) const;
  void insert(const FileIdentity& file);
  void erase(const FileIdentity& file);

 private:
  std::vector<FileIdentity> files_;
};

// Copies Target to Target + ".bak" once per file and run: Done holds the files copied so far,
// by identity, so that no other name of a file copies it a second time over its original. The
// copy is a new file of ours, written, flushed and then moved over the ".bak" name, so that a
// planted link there is replaced rather than written through; it is never read-only. A missing
// Target needs no copy. Raises "Cannot read file "<target>". <reason>" when Target cannot be read
// and "Cannot write the backup copy "<full path of the copy>". <reason>" when the copy cannot be
// made. True when this call made the copy.
bool BackupCopy(const ContainedTarget& target, FileIdentities& done);

// Puts Target back as the copy that BackupCopy made of it, in place: the ".bak" file's content
// is written into Target through Target's own handle. Raises "Cannot read file", "Cannot open
// file" or "Cannot write file" with the path and the reason.
void RestoreFromBackup(const ContainedTarget& target);

// Copies From, from its start, into To, from its start, cuts To where From ends and flushes it.
// A failure raises "<What> "<full path of Path>". <reason>".
void CopyContent(HANDLE from, HANDLE to, const char* what, const std::wstring& path);

// Creates the missing folders on Target's way, writes Data to a new file of ours beside Target
// and moves it over Target in one step, so that Target is replaced only once the new content is
// wholly on disk. On every failure the new file is removed and Target is left as it was: "Cannot
// create file "<full path>". <reason>" when the new file cannot be created or written, "Cannot
// replace file ..." when the move fails. Returns the new file's identity.
FileIdentity ReplaceWithData(ContainedTarget& target, std::span<const uint8_t> data);

// As ReplaceWithData, for content that Write hands, piece by piece, to the sink it is given.
// When Write raises, the new file is removed and Target is left as it was.
using ContentSink = ByteSink;
FileIdentity ReplaceWithContent(ContainedTarget& target, FunctionRef<void(ContentSink)> write);

// The first half of ReplaceWithContent: the new content in a new file of ours beside Target,
// written and flushed, with the same checks and failures; Target is not touched yet.
std::unique_ptr<NewFileBeside> WriteBeside(ContainedTarget& target, FunctionRef<void(ContentSink)> write);

// The second half: moves File over Target in one step ("Cannot replace file ..." when the
// system refuses) and keeps it. Returns its identity.
FileIdentity MoveIntoPlace(const ContainedTarget& target, NewFileBeside& file);

// Deletes Target through a handle of its own. A missing file (or folder on its way) is what was
// wanted; any other failure raises "Cannot delete file "<full path>". <reason>".
void DeleteTarget(const ContainedTarget& target);

// Opens Target with the shell's "open" verb in Target's folder, without waiting for what it
// starts. Only an existing file is opened; a shortcut (".lnk", ".url") only when Written holds
// it, a file that this run wrote. Raises "Cannot open file "<full path>". <reason>".
void OpenWithShell(const ContainedTarget& target, const FileIdentities& written);

}  // namespace sfx
