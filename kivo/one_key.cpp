// The slide-show's single-key wait.
#include <string>

#include "base/door_state.h"
#include "jmblin/input.h"
#include "kivo/slideshow.h"
#include "support/text.h"

namespace door::kivo {

std::string ReadOneKey() {
  FlushInput(0);
  GetInput({.maxLen = 1, .timeout = 180, .echoFg = 0, .autoReturn = true, .promptFg = 0, .promptRow = 1, .promptCol = 1});
  return UpperCased(ds.lastInput);
}

}  // namespace door::kivo
