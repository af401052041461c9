// The door's top-ten bulletin. The kit's TopTenList(TopTenAsk)
// (kivo/files.h) comes to this one.
#pragma once

#include <string_view>

#include "kivo/files.h"

namespace door {

// ask "Y" (either case) asks first; anything else shows the list at once.
void TopTenList(std::string_view ask);

}  // namespace door
