#include "base/lead_bytes_win32.h"

#include <windows.h>

namespace sfx {

LeadBytes CodePageLeadBytes(unsigned code_page) {
  LeadBytes lead_bytes;
  CPINFO info{};
  if (!GetCPInfo(code_page, &info)) return lead_bytes;
  // Pairs of first and last byte, ended by a pair of zeros.
  for (std::size_t i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    lead_bytes.AddRange({info.LeadByte[i], info.LeadByte[i + 1]});
  }
  return lead_bytes;
}

LeadBytes SystemLeadBytes() { return CodePageLeadBytes(CP_ACP); }

}  // namespace sfx
