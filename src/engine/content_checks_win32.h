#pragma once
// The content checks of an update item: its target must have the hash the item was made for
// before it is changed ("SourceHash"), and the hash the item promises afterwards
// ("ResultHash"). An item without a hash has no such check.
#include <optional>
#include <span>
#include <string>

#include "base/function_ref.h"
#include "engine/contained_target_win32.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "package/update_file.h"

namespace sfx {

// What an item's target is to the item, by its content.
enum class TargetVersion {
  Expected,  // the item applies: it names no source, or the target is that source
  Current,   // the target already is the item's result: a rerun has nothing left to do there
  Other,     // another version; a missing target, for an item that names its source
};

// Reads Target once when Item has a hash to compare it with. Only an item that makes a file
// (a patch, a replacement, a rebuild) can find its result already there, and only a deletion
// of a named source finds it done when the file is gone. A target that exists but cannot be
// read raises its reason. Found, when given, receives the hash of the target when it was read.
TargetVersion VersionOfTarget(const TFileItem& item, const ContainedTarget& target,
                              std::optional<Sha256Digest>* found = nullptr);

// Raises the ItemRefusal "The file is not the expected version".
[[noreturn]] void ThrowOtherVersion();

// The log's text for a target of another version, in the interface language.
std::string OtherVersionText();
// The same with what was found and what was expected, shortened: "The file is not the expected
// version: found SHA-256 1a2b3c…, expected 4d5e6f…".
std::string OtherVersionText(const Sha256Digest& found, std::span<const uint8_t> expected);

// Before a replacement stored as it is gets written: its data must match its ResultHash, else
// the ItemRefusal "The update data is damaged" is raised and nothing has been touched.
// (Compressed data is checked as it is decoded: replace_item_win32.h.)
void CheckReplacementData(const TFileItem& plain);

// For content made as it is written (decoded, or rebuilt from a delta): hands every piece that
// Make gives on to Sink, and when Make is done raises the ItemRefusal "The update data is
// damaged" unless the whole is Item's ResultHash.
void PassCheckedContent(const TFileItem& item, const ContentSink& sink,
                        FunctionRef<void(ContentSink)> make);

// After a change in place (a byte or resource patch): Target must match Item's ResultHash.
// When it does not, Target is put back from its backup when this item made one (BackedUp) and
// the ItemRefusal that says so is raised; without such a backup, or when putting it back
// fails, the ItemRefusal says that the file is damaged.
void CheckChangedFile(const TFileItem& item, const ContainedTarget& target, bool backed_up);

}  // namespace sfx
