#pragma once
// The file operations of the update run besides the two patches: the checks before an item,
// the backup copy and the simple actions. Targets are paths in the system code page.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace sfx {

// True when Target names an existing file; a folder does not count.
bool IsExistingFile(const std::string& target);

// The low 32 bits of Target's size, read as signed; 0 when there is no such file.
int32_t LowSizeOf(const std::string& target);

// Copies Target to Target + ".bak", replacing an older copy. A missing Target needs no copy;
// any other failure raises "Cannot write the backup copy "<full path of the copy>". <reason>".
void BackupCopy(const std::string& target);

// Writes Data to a new file beside Target and moves it over Target in one step, so that
// Target is replaced only once the new content is wholly on disk. On every failure the
// temporary file is removed and Target is left as it was: "Cannot create file "<full path>".
// <reason>" when the new file cannot be created or written, "Cannot replace file ..." when the
// move fails. No folder is created.
void ReplaceWithData(const std::string& target, std::span<const uint8_t> data);

// As ReplaceWithData, for content that Write hands, piece by piece, to the sink it is given.
// When Write raises, the temporary file is removed and Target is left as it was.
using ContentSink = std::function<void(std::span<const uint8_t>)>;
void ReplaceWithContent(const std::string& target, const std::function<void(const ContentSink&)>& write);

// Deletes Target. A missing file (or folder on its way) is what was wanted; any other failure
// raises "Cannot delete file "<full path>". <reason>".
//
// Where access is denied because a folder holds the name or the file is read-only, the reason
// says so and the failure carries no system code: running as administrator would not help.
void DeleteTarget(const std::string& target);

// Opens Target with the shell's "open" verb in Target's folder, without waiting for what it
// starts. When the shell cannot open it (a missing file, no program for its type), raises
// "Cannot open file "<full path>". <reason>".
void OpenWithShell(const std::string& target);

}  // namespace sfx
