// The slide-show's single-key wait.
#include <kivo/door.h>

#include <string>

#include "kivo/slideshow.h"

namespace door::kivo {

std::string ReadOneKey() {
  FlushInput();
  // Black on black keeps the echo unseen, and upper-casing lets callers compare with a plain "Q"
  // or "N".
  return UpperCased(GetInput({.maxLen = 1, .timeout = 180, .echoFg = Color::kBlack, .autoReturn = true, .promptFg = Color::kBlack, .promptRow = 1, .promptCol = 1}));
}

}  // namespace door::kivo
