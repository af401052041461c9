// The slide-show's single-key wait.
#include <string>

#include "jmblin/door_state.h"
#include "jmblin/input.h"
#include "kivo/slideshow.h"

namespace door::kivo {

std::string ReadOneKey() {
  FlushInput(0);
  GetInput(1, 180, 0, 0, 1, "", 0, 0, 1, 1, 0);
  std::string key = ds.lastInput;
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace door::kivo
