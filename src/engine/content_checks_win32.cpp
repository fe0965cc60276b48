#include "engine/content_checks_win32.h"

#include <windows.h>

#include <optional>

#include "base/cp1251.h"
#include "codec/item_refusal.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/file_failure_win32.h"
#include "package/item_data.h"
#include "package/patch_data.h"

namespace sfx {

namespace {

// The target's content hash, read through a handle of the checked target; nothing when it is
// missing or a folder. Another failure to read it raises its reason.
std::optional<Sha256Digest> HashOfTarget(const ContainedTarget& target) {
  DWORD error = 0;
  std::optional<OpenedFile> file = target.Open(GENERIC_READ | SYNCHRONIZE, FILE_SHARE_READ, error);
  if (!file) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return std::nullopt;
    ThrowFileFailure("Cannot read file", target.Path(), target.LongPath(), error, GENERIC_READ);
  }
  if (file->IsFolder()) return std::nullopt;
  return Sha256OfOpenFile(file->Handle.Get());
}

}  // namespace

bool MatchesSourceHash(const TFileItem& item, const ContainedTarget& target) {
  if (item.SourceHash.empty()) return true;
  std::optional<Sha256Digest> digest = HashOfTarget(target);
  return digest && SameDigest(*digest, item.SourceHash);
}

void CheckReplacementData(const TFileItem& plain) {
  if (plain.ResultHash.empty()) return;
  if (!SameDigest(Sha256OfBytes(PatchDataOf(plain)), plain.ResultHash)) ThrowDamagedData();
}

void PassCheckedContent(const TFileItem& item, const ContentSink& sink,
                        const std::function<void(const ContentSink&)>& make) {
  if (item.ResultHash.empty()) {
    make(sink);
    return;
  }
  Sha256Hash hash;
  make([&](std::span<const uint8_t> piece) {
    hash.Add(piece);
    sink(piece);
  });
  if (!SameDigest(hash.Finish(), item.ResultHash)) ThrowDamagedData();
}

void CheckChangedFile(const TFileItem& item, const ContainedTarget& target, bool backed_up) {
  if (item.ResultHash.empty()) return;
  std::optional<Sha256Digest> digest = HashOfTarget(target);
  if (digest && SameDigest(*digest, item.ResultHash)) return;
  bool restored = false;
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
