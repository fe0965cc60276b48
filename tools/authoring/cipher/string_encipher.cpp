/*
 * Enciphers a string to the same length: full blocks are chained from the context's initial value,
 * then any tail is XOR-ed with a pad, and empty input comes back empty.
 */
#include "authoring/cipher/string_encipher.h"

namespace sfx {

std::string EncipherGuiString(const CipherContext& context, std::string_view plain) {
  std::string out(plain);
  CipherBlock chaining = context.ChainingValue();
  std::size_t pos = 0;
  for (; out.size() - pos >= kCipherBlockSize; pos += kCipherBlockSize) {
    CipherBlock block;
    for (std::size_t k = 0; k < kCipherBlockSize; ++k) block[k] = static_cast<uint8_t>(out[pos + k]) ^ chaining[k];
    chaining = EncryptBlock(context, block);
    for (std::size_t k = 0; k < kCipherBlockSize; ++k) out[pos + k] = static_cast<char>(chaining[k]);
  }
  CipherBlock pad = EncryptBlock(context, chaining);
  // For 20 bytes, one block is chained and its 4 tail bytes take pad bytes 0 to 3.
  for (std::size_t k = 0; pos + k < out.size(); ++k) out[pos + k] = static_cast<char>(static_cast<uint8_t>(out[pos + k]) ^ pad[k]);
  return out;
}

}  // namespace sfx
