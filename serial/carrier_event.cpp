// The carrier-loss event: a remembered raise, delivered at step boundaries.
#include "serial/serial.h"

namespace door {
namespace {

struct CarrierEvent {
  CarrierHandler handler = nullptr;
  bool enabled = false;
  bool raised = false;
  bool delivering = false;
};

CarrierEvent event;

// Marks the handler as running for as long as it runs, however it leaves.
class Delivering {
 public:
  Delivering() { event.delivering = true; }
  ~Delivering() { event.delivering = false; }
  Delivering(const Delivering&) = delete;
  Delivering& operator=(const Delivering&) = delete;
};

}  // namespace

void CarrierEventOn(CarrierHandler handler) {
  event.handler = handler;
  event.enabled = handler != nullptr;
}

// A raise still pending is forgotten too: whoever switches the event off
// (the port refresh, the hang-up) deals with the carrier itself.
void CarrierEventOff() {
  event.enabled = false;
  event.raised = false;
}

bool CarrierEventEnabled() { return event.enabled; }

bool CarrierEventPending() { return event.enabled && event.raised; }

// While the handler runs, the loss it is handling is not raised again: its
// own output to the gone caller would otherwise deliver it anew at the
// shutdown's step boundaries, nesting without end.
void CarrierRaise() {
  if (event.enabled && !event.delivering) event.raised = true;
}

void CarrierStepBoundary() {
  if (!event.enabled || !event.raised || event.delivering) return;
  event.raised = false;
  Delivering guard;
  event.handler();
}

void CarrierEventReset() { event = CarrierEvent{}; }

}  // namespace door
