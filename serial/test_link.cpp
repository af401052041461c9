// The in-memory link for tests: scripted input, captured output.
#include "serial/link_backend.h"

namespace door {
namespace {

class TestLinkBackend : public LinkBackend {
 public:
  explicit TestLinkBackend(TestLink& link) : link_(link) {}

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

  void Close() override {
    link_.open = false;
    ++link_.closes;
  }

  bool HasInput() override { return !link_.incoming.empty(); }
  bool HasBufferedInput() override { return HasInput(); }

  bool ReadByte(uint8_t& byte) override {
    if (link_.incoming.empty()) return false;
    byte = static_cast<uint8_t>(link_.incoming.front());
    link_.incoming.erase(0, 1);
    return true;
  }

  // dropCarrierAfter counts down the bytes still delivered; at 0 the carrier
  // drops and the count is disarmed, so a test can bring the carrier back.
  bool Write(std::string_view bytes) override {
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
  TestLink& link_;
};

}  // namespace

std::unique_ptr<LinkBackend> MakeTestLinkBackend(TestLink& link) {
  return std::make_unique<TestLinkBackend>(link);
}

}  // namespace door
