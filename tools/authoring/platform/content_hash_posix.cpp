/*
 * Computes SHA-256 through OpenSSL's one-shot digest call; a failure it reports becomes an Error.
 */
#include <openssl/evp.h>

#include "authoring/platform/content_hash.h"
#include "base/error.h"

namespace sfx {

std::vector<uint8_t> Sha256(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  static const uint8_t kNothing = 0;
  // An empty span may give a null pointer, so the address of a static byte is passed instead.
  if (EVP_Digest(bytes.empty() ? &kNothing : bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
    throw Error("SHA-256 failed");
  }
  digest.resize(size);
  return digest;
}

}  // namespace sfx
