#pragma once
#include <string_view>
namespace door {
// Offers and shows the door's top-ten list (<doorShortName>.BUL).
void TopTenList(std::string_view ask);
}  // namespace door
