// The scripted keyboard the tests type on: keys a test pushes, read by the
// door as the sysop's local keys.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace door {

class ScriptedKeys : public KeySource {
 public:
  void Push(std::string key) { keys_.push_back(std::move(key)); }
  // Pushes each character of text as one key.
  void Type(std::string_view text);
  std::string Poll() override;
  size_t size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

// The scripted keyboard of the running test.
ScriptedKeys& TestKeys();
// Installs it, emptied, as the console's key source.
void UseFreshTestKeys();
// Installs it again as it is (after a test has put another source in).
void UseTestKeys();

}  // namespace door
