#include "support/test_link.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "serial/link_backend.h"

namespace door {
namespace {

// The backend over the test's record; the record outlives every backend made
// over it, and goes when SerialReset drops the factory and the last backend.
class TestLinkBackend : public LinkBackend {
 public:
  explicit TestLinkBackend(std::shared_ptr<TestLink> record)
      : record_(std::move(record)), link_(*record_) {
    ++liveBackends;
  }
  ~TestLinkBackend() override { --liveBackends; }
  TestLinkBackend(const TestLinkBackend&) = delete;
  TestLinkBackend& operator=(const TestLinkBackend&) = delete;

  static inline int liveBackends = 0;

  // A FOSSIL open answers the scripted word; only the signature opens it.
  bool Open(const LinkSettings& settings, int16_t& answer) override {
    ++link_.opens;
    if (settings.fossil) {
      answer = link_.fossilAnswer;
      if (answer != kFossilSignature) return false;
    }
    link_.open = true;
    return true;
  }

  // When everything received has been read, the next block of what the
  // caller is still sending arrives.
  void Receive() {
    if (!link_.incoming.empty() || link_.arriving.empty()) return;
    const size_t n = std::min(link_.arriving.size(), TestLink::kArrivingBlock);
    link_.incoming.assign(link_.arriving, 0, n);
    link_.arriving.erase(0, n);
  }

  void Close() override {
    link_.open = false;
    ++link_.closes;
  }

  bool HasInput() override {
    Receive();
    return !link_.incoming.empty();
  }
  bool HasBufferedInput() override { return HasInput(); }

  bool ReadByte(uint8_t& byte) override {
    Receive();
    if (link_.incoming.empty()) return false;
    byte = static_cast<uint8_t>(link_.incoming.front());
    link_.incoming.erase(0, 1);
    return true;
  }

  // dropCarrierAfter counts down the bytes still delivered; at 0 the carrier
  // drops and the count is disarmed, so a test can bring the carrier back.
  bool Write(std::string_view bytes) override {
    if (link_.dropCarrierAfter < 0) {  // nothing armed: the text goes whole
      if (link_.carrier) link_.sent += bytes;
      return link_.carrier;
    }
    for (char c : bytes) {
      if (!link_.carrier) return false;
      link_.sent += c;
      if (link_.dropCarrierAfter > 0 && --link_.dropCarrierAfter == 0) {
        link_.carrier = false;
        link_.dropCarrierAfter = -1;
      }
    }
    return link_.carrier;
  }

  bool Carrier() override {
    if (link_.dropCarrierAfter == 0) {
      link_.carrier = false;
      link_.dropCarrierAfter = -1;
    }
    return link_.carrier;
  }

  void SetDtr(bool on) override { link_.dtr = on; }

  void Purge() override {
    link_.incoming.clear();
    ++link_.purges;
  }

  int InputFd() const override { return -1; }

 private:
  std::shared_ptr<TestLink> record_;
  TestLink& link_;
};

std::weak_ptr<TestLink> current;

}  // namespace

TestLink& UseTestLink() {
  std::shared_ptr<TestLink> record = current.lock();
  if (!record) {
    SerialClose();
    record = std::make_shared<TestLink>();
    current = record;
    SetLinkBackendFactory(
        [record](const LinkSettings&) { return std::make_unique<TestLinkBackend>(record); });
  }
  if (!SerialIsOpen() || TestLinkBackend::liveBackends == 0) {
    SerialClose();
    int16_t word = 0;
    SerialOpen(1, word, 0, 0, 0, 3, 0);
  }
  return *record;
}

}  // namespace door
