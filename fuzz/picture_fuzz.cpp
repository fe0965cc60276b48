// Fuzzes the picture decoder on its own: a package's picture is any bytes its author chose.
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/error.h"
#include "package/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  sfx::TPicture picture;
  try {
    picture.LoadFromBmp(std::span<const uint8_t>(data, size));
    if (!picture.Empty()) {
      // Every pixel the decoder claims to have is there.
      volatile uint32_t last = picture.PixelAt(picture.Width() - 1, picture.Height() - 1);
      (void)last;
    }
  } catch (const sfx::Error&) {
  }
  return 0;
}
