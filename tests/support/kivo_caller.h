// A scripted reader for the slide-show's tests: answers the terminal probe
// and hands the door one key each time it waits, from the sysop's keyboard
// (a local run) or from the caller over the test link.
//
// The door discards pending input before every key wait, so keys cannot be
// queued up front: each one is delivered from the clock's wait hook, when
// nothing else is pending.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "serial/serial.h"
#include "support/clock.h"
#include "support/test_clock.h"
#include "support/test_keys.h"
#include "support/test_link.h"

namespace door::test {

// How often needle occurs in haystack.
inline int CountOf(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++n;
  }
  return n;
}

class ScriptedReader {
 public:
  // Keys for a local run (sysop's keyboard).
  explicit ScriptedReader(std::deque<std::string> keys) : keys_(std::move(keys)) {}
  // Keys for a remote caller on link; answerProbe: the terminal answers the
  // cursor-position probe.
  ScriptedReader(std::deque<std::string> keys, TestLink& link, bool answerProbe)
      : keys_(std::move(keys)), link_(&link), answerProbe_(answerProbe) {}

  // Called just before key n (0-based) is handed over, with the door waiting.
  std::function<void(int n, ManualClock& clock)> beforeKey;

  void Install(ManualClock& clock) {
    clock.onWait = [this](ManualClock& c) { OnWait(c); };
  }

  int keysDelivered() const { return delivered_; }
  int probesAnswered() const { return probesAnswered_; }

 private:
  void OnWait(ManualClock& clock) {
    if (link_ != nullptr && answerProbe_ && CountOf(link_->sent, "\x1b[6n") > probesAnswered_) {
      link_->incoming += "\x1b[1;1R";
      ++probesAnswered_;
      return;
    }
    if (keys_.empty()) return;
    const bool pending = link_ != nullptr ? !link_->incoming.empty() : TestKeys().size() > 0;
    if (pending) return;
    if (beforeKey) beforeKey(delivered_, clock);
    if (link_ != nullptr) {
      link_->incoming += keys_.front();
    } else {
      TestKeys().Push(keys_.front());
    }
    keys_.pop_front();
    ++delivered_;
  }

  std::deque<std::string> keys_;
  TestLink* link_ = nullptr;
  bool answerProbe_ = false;
  int delivered_ = 0;
  int probesAnswered_ = 0;
};

}  // namespace door::test
