#include "package/package_resource_win32.h"

#include <string>

#include "base/error.h"

namespace sfx {

std::span<const uint8_t> ModuleRcData(HMODULE module, const char* name) {
  // Resource names are ASCII: each letter is its own wide character.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  HRSRC info = FindResourceW(module, wide.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
  HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data == nullptr) throw Error("Resource " + std::string(name) + " not found");
  // The resource stays mapped with the image for the life of the process: nothing to free.
  return {static_cast<const uint8_t*>(data), SizeofResource(module, info)};
}

}  // namespace sfx
