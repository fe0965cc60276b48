/*
 * Moves with std::rename, which replaces an existing target on POSIX, and returns strerror's text
 * when it fails.
 */
#include "authoring/platform/move_into_place.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sfx {

std::string MoveIntoPlace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace sfx
