/*
 * Raises the damaged-data ItemRefusal, with a Russian and an English text.
 */
#include "codec/damaged_data.h"

#include "base/cp1251.h"
#include "codec/item_refusal.h"

namespace sfx {

void ThrowDamagedData() { throw ItemRefusal("данные обновления повреждены"_cp1251, "The update data is damaged"); }

}  // namespace sfx
