// Fixture for the input, prompt and file-display tests: a call in progress
// (time left, inactivity limit, the carrier watch), either a remote ANSI
// caller on the test link or a local stay, and a way to have caller bytes
// and local keys arrive at chosen seconds while the door waits.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "support/door_test.h"

namespace door::test {

class CallFixture : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ds.timeLeftAtStart = 60;
    ds.timeLeft = 60;
    DoorStartedMinutesAgo(0);  // 14:05
    ds.loginMinute = 14 * 60 + 5;
    ds.inactivityLimit = 300;
    ds.exitOnCarrierLoss = 1;
  }

  // A remote ANSI colour caller whose next bytes are incoming.
  TestLink& Caller(std::string_view incoming = {}) {
    TestLink& link = RemoteAnsiCaller();
    link.incoming = std::string(incoming);
    return link;
  }

  // A remote caller whose terminal has no ANSI.
  TestLink& PlainCaller(std::string_view incoming = {}) {
    TestLink& link = Caller(incoming);
    ds.ansiDetected = 0;
    ds.colorMode = 0;
    return link;
  }

  // The sysop alone at the console: no link, mirror on.
  void LocalStay() {
    ds.localMode = 1;
    ds.connectSpeed = "LOCAL";
    ds.ansiDetected = -1;
    ds.colorMode = -1;
    ds.screenDisplay = -1;
    ds.cursorRow = 1;
    ds.cursorCol = 1;
  }

  // Caller bytes that arrive once the door has waited the given whole
  // seconds (each idle pass waits up to the next whole second).
  void CallerBytesAt(std::map<int, std::string> script) {
    TestLink* link = &UseTestLink();
    clock().onWait = [script = std::move(script), link](ManualClock& c) {
      auto it = script.find(static_cast<int>(c.ElapsedMs() / 1000));
      if (it != script.end()) link->incoming += it->second;
    };
  }

  // Local keys that arrive once the door has waited the given seconds.
  void LocalKeysAt(std::map<int, std::string> script) {
    clock().onWait = [script = std::move(script)](ManualClock& c) {
      auto it = script.find(static_cast<int>(c.ElapsedMs() / 1000));
      if (it != script.end()) TestKeys().Push(it->second);
    };
  }

  // Runs each action once, when the door has waited that many whole
  // seconds in all (a script of caller bytes, local keys and checks).
  void Script(std::map<int, std::function<void()>> script) {
    clock().onWait = [script = std::move(script)](ManualClock& c) mutable {
      auto it = script.find(static_cast<int>(c.ElapsedMs() / 1000));
      if (it == script.end()) return;
      auto action = std::move(it->second);
      script.erase(it);
      action();
    };
  }
  // Script actions: bytes from the caller, keys typed or pressed locally.
  static std::function<void()> CallerTypes(std::string bytes) {
    return [bytes] { UseTestLink().incoming += bytes; };
  }
  static std::function<void()> SysopTypes(std::string keys) {
    return [keys] { TestKeys().Type(keys); };
  }
  static std::function<void()> SysopPresses(std::string key) {
    return [key] { TestKeys().Push(key); };
  }

  static std::string Esc(std::string_view rest) { return "\x1b" + std::string(rest); }
};

// How often needle occurs in haystack.
inline int Occurrences(std::string_view haystack, std::string_view needle) {
  int n = 0;
  for (size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size()))
    ++n;
  return n;
}

}  // namespace door::test
