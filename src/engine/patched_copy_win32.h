#pragma once
// Placeholder until the patched copies land.
#include <memory>

#include "engine/contained_target_win32.h"
#include "engine/new_file_beside_win32.h"
#include "package/update_file.h"

namespace sfx {

std::unique_ptr<NewFileBeside> BytePatchedCopy(const ContainedTarget& target, const TFileItem& plain);
std::unique_ptr<NewFileBeside> ResourcePatchedCopy(const ContainedTarget& target, const TFileItem& plain);

}  // namespace sfx
