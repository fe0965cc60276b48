#pragma once
#include "base/lead_bytes.h"

namespace sfx {

// The lead bytes of the system's ANSI code page, as the system reports them.
LeadBytes SystemLeadBytes();

// The lead bytes of Code page as the system reports them; none when it does not know it.
LeadBytes CodePageLeadBytes(unsigned code_page);

}  // namespace sfx
