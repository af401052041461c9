// The slide-show's single-key wait.
#include <string>

#include "base/door_state.h"
#include "jmblin/input.h"
#include "kivo/slideshow.h"
#include "support/text.h"

namespace door::kivo {

std::string ReadOneKey() {
  FlushInput(0);
  GetInput(1, 180, 0, 0, 1, "", 0, 0, 1, 1, 0);
  return UpperCased(ds.lastInput);
}

}  // namespace door::kivo
