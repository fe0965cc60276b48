#pragma once
// The enciphering side of the interface-text cipher, which the installer does not carry: CBC
// over the full blocks, and a tail XOR-ed with the encryption of the last chaining value.
#include <string>
#include <string_view>

#include "cipher/string_cipher.h"

namespace sfx {

std::string EncipherGuiString(const CipherContext& context, std::string_view plain);

}  // namespace sfx
