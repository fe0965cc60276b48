#include "engine/patched_copy_win32.h"

#include "base/error.h"

namespace sfx {

std::unique_ptr<NewFileBeside> BytePatchedCopy(const ContainedTarget&, const TFileItem&) { throw Error("not yet"); }
std::unique_ptr<NewFileBeside> ResourcePatchedCopy(const ContainedTarget&, const TFileItem&) { throw Error("not yet"); }

}  // namespace sfx
