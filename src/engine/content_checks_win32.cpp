/*
 * Decides, by SHA-256 of content, whether an update item applies to its target, and checks data
 * against the item's ResultHash before, while or after it is written. Every read of a target goes
 * through HashOfTarget, which hashes through the handle ContainedTarget::Open has checked, never
 * through a fresh open by name. VersionOfTarget runs before an item acts. CheckReplacementData and
 * PassCheckedContent guard data about to be written. CheckChangedFile runs after a change in
 * place. Refusals are ItemRefusal objects carrying a Russian text in code page 1251 and an English
 * one.
 */
#include "engine/content_checks_win32.h"

#include <windows.h>

#include <optional>

#include "base/cp1251.h"
#include "base/function_ref.h"
#include "base/language.h"
#include "base/text.h"
#include "codec/item_refusal.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "package/item_data.h"
#include "package/patch_data.h"

namespace sfx {

namespace {

// The target's content hash, read through a handle of the checked target; nothing when it is
// missing (Missing is then set) or a folder. Another failure to read it raises its reason.
std::optional<Sha256Digest> HashOfTarget(const ContainedTarget& target, bool* missing = nullptr) {
  DWORD error = 0;
  // Others may read the file while it is hashed, but cannot write it, so the digest matches one
  // state of the file.
  std::optional<OpenedFile> file = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
  if (!file) {
    // A missing folder on the way reports the path as not found, so both codes mean the target is
    // absent.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      if (missing) *missing = true;
      return std::nullopt;
    }
    ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), error, GENERIC_READ);
  }
  // A folder leaves Missing false and gives no digest, so it matches neither hash.
  if (file->IsFolder()) return std::nullopt;
  return Sha256OfOpenFile(file->Handle.Get());
}

bool MakesAFile(int32_t action) {
  return action == ActionResourcePatch || action == ActionBytePatch || action == ActionReplaceFile ||
         action == ActionRebuildFile;
}

constexpr std::string_view kOtherVersionEnglish = "The file is not the expected version";
constexpr std::string_view kOtherVersionRussian = "файл не той версии, что ожидалась"_cp1251;

}  // namespace

void ThrowOtherVersion() { throw ItemRefusal(kOtherVersionRussian, kOtherVersionEnglish); }

std::string OtherVersionText() { return PickText(kOtherVersionRussian, kOtherVersionEnglish); }

std::string OtherVersionText(const Sha256Digest& found, std::span<const uint8_t> expected) {
  // Three bytes tell versions apart well enough to read. The ellipsis is the same byte in both
  // interface code pages (1251 and 1252).
  constexpr std::size_t kShown = 3;
  constexpr std::string_view kEllipsis = "…"_cp1251;
  return OtherVersionText() + PickText(": найден SHA-256 "_cp1251, ": found SHA-256 ") + HexStart(found, kShown) +
         std::string(kEllipsis) + PickText(", ожидался "_cp1251, ", expected ") + HexStart(expected, kShown) +
         std::string(kEllipsis);
}

TargetVersion VersionOfTarget(const TFileItem& item, const ContainedTarget& target, std::optional<Sha256Digest>* found) {
  // Only a file-making action can find its result already in place; for others a ResultHash plays
  // no part here.
  const bool makes_result = !item.ResultHash.empty() && MakesAFile(item.Action);
  // With nothing to compare, the target is not read at all.
  if (item.SourceHash.empty() && !makes_result) return TargetVersion::Expected;
  bool missing = false;
  const std::optional<Sha256Digest> digest = HashOfTarget(target, &missing);
  if (found) *found = digest;
  // The source first: an item that changes nothing (source and result alike) still applies.
  if (!item.SourceHash.empty() && digest && SameDigest(*digest, item.SourceHash)) return TargetVersion::Expected;
  // A deletion whose file is already gone is done; without a SourceHash the check above lets every
  // deletion through as Expected anyway.
  if (item.Action == ActionDeleteFile && missing) return TargetVersion::Current;
  if (makes_result && digest && SameDigest(*digest, item.ResultHash)) return TargetVersion::Current;
  // Example: a patch with source A and result B finds a missing target and returns Other; with no
  // SourceHash but a ResultHash it would return Expected and the action reports the missing file.
  return item.SourceHash.empty() ? TargetVersion::Expected : TargetVersion::Other;
}

void CheckReplacementData(const TFileItem& plain) {
  if (plain.ResultHash.empty()) return;
  if (!SameDigest(Sha256OfBytes(PatchDataOf(plain)), plain.ResultHash)) ThrowDamagedData();
}

void PassCheckedContent(const TFileItem& item, const ContentSink& sink,
                        FunctionRef<void(ContentSink)> make) {
  if (item.ResultHash.empty()) {
    make(sink);
    return;
  }
  Sha256Hash hash;
  // Each piece reaches Sink before the whole is known, so a mismatch is raised only after every
  // piece has been handed on.
  make([&](std::span<const uint8_t> piece) {
    hash.Add(piece);
    sink(piece);
  });
  if (!SameDigest(hash.Finish(), item.ResultHash)) ThrowDamagedData();
}

void CheckChangedFile(const TFileItem& item, const ContainedTarget& target, bool backed_up) {
  // Without a ResultHash a change in place has nothing to be checked against.
  if (item.ResultHash.empty()) return;
  std::optional<Sha256Digest> digest = HashOfTarget(target);
  if (digest && SameDigest(*digest, item.ResultHash)) return;
  bool restored = false;
  // Putting it back is only tried when this item made the backup, so a backup left by something
  // else is never used.
  if (backed_up) {
    try {
      RestoreFromBackup(target);
      restored = true;
    } catch (const Error&) {
      // Said below: the file is damaged.
    }
  }
  if (restored) {
    throw ItemRefusal("изменённый файл не той версии, что ожидалась; он восстановлен из резервной копии"_cp1251,
                      "The changed file is not the expected version; it has been put back from its backup");
  }
  throw ItemRefusal("изменённый файл не той версии, что ожидалась, и восстановить его не удалось: файл повреждён"_cp1251,
                    "The changed file is not the expected version and could not be put back: the file is damaged");
}

}  // namespace sfx
