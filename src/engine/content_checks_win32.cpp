#include "engine/content_checks_win32.h"

#include <windows.h>

#include "base/cp1251.h"
#include "engine/content_hash_win32.h"
#include "engine/file_actions_win32.h"
#include "engine/item_data.h"
#include "engine/item_refusal.h"
#include "engine/patch_data.h"

namespace sfx {

bool MatchesSourceHash(const TFileItem& item, const std::string& target) {
  if (item.SourceHash.empty()) return true;
  if (!IsExistingFile(target)) return false;
  return SameDigest(Sha256OfFile(target), item.SourceHash);
}

void CheckReplacementData(const TFileItem& plain) {
  if (plain.ResultHash.empty()) return;
  if (!SameDigest(Sha256OfBytes(PatchDataOf(plain)), plain.ResultHash)) ThrowDamagedData();
}

void CheckChangedFile(const TFileItem& item, const std::string& target, const std::string& backup) {
  if (item.ResultHash.empty()) return;
  if (SameDigest(Sha256OfFile(target), item.ResultHash)) return;
  if (!backup.empty() && CopyFileA(backup.c_str(), target.c_str(), FALSE)) {
    throw ItemRefusal("изменённый файл не той версии, что ожидалась; он восстановлен из резервной копии"_cp1251,
                      "The changed file is not the expected version; it has been put back from its backup");
  }
  throw ItemRefusal("изменённый файл не той версии, что ожидалась, и восстановить его не удалось: файл повреждён"_cp1251,
                    "The changed file is not the expected version and could not be put back: the file is damaged");
}

}  // namespace sfx
