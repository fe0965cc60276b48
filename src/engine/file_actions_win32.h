#pragma once
// The file operations of the update run besides the two patches: the checks before an item,
// the backup copy and the simple actions. Targets are paths in the system code page.
#include <cstdint>
#include <span>
#include <string>

namespace sfx {

// True when Target names an existing file; a folder does not count.
bool IsExistingFile(const std::string& target);

// The low 32 bits of Target's size, read as signed; 0 when there is no such file.
int32_t LowSizeOf(const std::string& target);

// Copies Target to Target + ".bak", replacing an older copy. A missing Target needs no copy;
// any other failure raises the system's error.
void BackupCopy(const std::string& target);

// Writes Data to a new file beside Target and moves it over Target in one step, so that
// Target is replaced only once the new content is wholly on disk. On every failure the
// temporary file is removed and Target is left as it was: "Cannot create file "<full path>".
// <reason>" when the new file cannot be created or written, the system's error when the move
// fails. No folder is created.
void ReplaceWithData(const std::string& target, std::span<const uint8_t> data);

// Deletes Target. A missing file (or folder on its way) is what was wanted; any other failure
// raises the system's error.
void DeleteTarget(const std::string& target);

// Opens Target with the shell's "open" verb in Target's folder, without waiting; the shell's
// answer is not examined: opening is all that is asked.
void OpenWithShell(const std::string& target);

}  // namespace sfx
