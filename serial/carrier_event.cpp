// The carrier-loss event: a remembered raise, delivered at step boundaries.
#include "serial/serial.h"
#include "support/dos_services.h"

namespace door {
namespace {

struct CarrierEvent {
  CarrierHandler handler = nullptr;
  bool enabled = false;
  bool raised = false;
  bool delivering = false;
};

CarrierEvent event;
// Depth of the StepHolds held; kept apart from the event, which a reset of
// the link puts back while holds may still unwind.
int holdDepth = 0;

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
  // While the event is on, a Delay asks the link about the carrier once a
  // second, so a call hung up during a long pause ends at once.
  SetDelayStep(event.enabled ? &CarrierPollStep : nullptr);
}

// A raise still pending is forgotten too: whoever switches the event off
// (the port refresh, the hang-up) deals with the carrier itself.
void CarrierEventOff() {
  event.enabled = false;
  event.raised = false;
  SetDelayStep(nullptr);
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
  if (!event.enabled || !event.raised || event.delivering || holdDepth > 0) return;
  event.raised = false;
  Delivering guard;
  event.handler();
}

void CarrierPollStep() {
  if (!event.enabled || holdDepth > 0) return;
  (void)SerialWaiting();
  CarrierStepBoundary();
}

StepHold::StepHold() { ++holdDepth; }
StepHold::~StepHold() { --holdDepth; }
bool StepHeld() { return holdDepth > 0; }

void CarrierEventReset() {
  event = CarrierEvent{};
  SetDelayStep(nullptr);
}

}  // namespace door
