/*
 * Marks every byte of each inclusive range in the 256-entry table; the counter is unsigned so that
 * a range ending at 0xFF stops instead of wrapping.
 */
#include "base/lead_bytes.h"

namespace sfx {

LeadBytes::LeadBytes(std::initializer_list<Range> ranges) {
  for (Range range : ranges) AddRange(range);
}

void LeadBytes::AddRange(Range range) {
  for (unsigned byte = range.First; byte <= range.Last; ++byte) lead_[byte] = true;
}

}  // namespace sfx
