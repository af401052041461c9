/*
 * Looks an error number up in a table, first match winning.
 */
#include "support/error_numbers.h"

namespace door {

std::string ErrorText(int16_t errorNumber) {
  for (const ErrorEntry& e : kErrorTexts)
    if (NumberOf(e.number) == errorNumber) return e.text;
  return "Undefined error";
}

}  // namespace door
