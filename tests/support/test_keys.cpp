#include "support/test_keys.h"

#include <memory>

#include "console/console.h"

namespace door {

namespace {

ScriptedKeys scripted;

// The console owns the key source it is given; the scripted keyboard stays
// the test's, so a test can push keys after the console was reset.
class BorrowedKeys : public KeySource {
 public:
  explicit BorrowedKeys(KeySource& keys) : keys_(keys) {}
  std::string Poll() override { return keys_.Poll(); }

 private:
  KeySource& keys_;
};

}  // namespace

void ScriptedKeys::Type(std::string_view text) {
  for (char c : text) keys_.push_back(std::string(1, c));
}

std::string ScriptedKeys::Poll() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

ScriptedKeys& TestKeys() { return scripted; }

void UseFreshTestKeys() {
  scripted = ScriptedKeys();
  UseTestKeys();
}

void UseTestKeys() { ConsoleUseKeys(std::make_unique<BorrowedKeys>(scripted)); }

}  // namespace door
