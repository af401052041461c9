// Time limit, inactivity and carrier watch.
#include "jmblin/time_watch.h"

#include <csignal>
#include <cstdint>
#include <string>

#include "base/caller_activity.h"
#include "base/door_error.h"
#include "base/door_state.h"
#include "console/console.h"
#include "display/color_print.h"
#include "display/fan_out.h"
#include "display/screen_ops.h"
#include "jmblin/caller_link.h"
#include "jmblin/door_exit.h"
#include "nodeconsole/node_console.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/trap_locations.h"

namespace door {
namespace {

// "Keyboard timeout after 3.0 minutes . . ." for a limit of 180 seconds.
std::string TimeoutText(int16_t limit) {
  return "Keyboard timeout after " + std::to_string(limit / 60) + "." +
         std::to_string((limit % 60) * 100 / 60) + " minutes . . .";
}

bool InRefreshWindow(int32_t idle) {
  return (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
}

// A local stay is one that is local by mode and by its connect speed; a caller
// whose carrier went while the door goes on (exitOnCarrierLoss 0) is not one.
bool LocalStay() { return ds.localMode != 0 && ds.connectSpeed == "LOCAL"; }

// Closes and reopens the link while the caller is idle, so that a port left
// in a bad state by the modem or the BBS recovers during a long wait. The
// line keeps the call's settings throughout: with the board's own (cooked)
// settings back for those seconds, the caller's keys would be echoed, a CR
// turned into a LF and a Ctrl-C would kill the door.
void RefreshPort() {
  CarrierEventOff();
  SerialSuspend();
  Delay(2);
  OpenCallerLink();
  if (SerialCarrierLost() == 0) {
    CarrierEventOn(CheckCarrier);
    ds.localMode = 0;
  } else {
    CheckCarrier();
  }
}

// What the watchers of the node are told when the line is gone: a board
// hangs up with SIGHUP (or the caller's end closes), a sysop stops a node
// with SIGTERM.
const char* CarrierLossReason() {
  switch (SerialTerminationSignal()) {
    case SIGTERM:
    case SIGINT:
    case SIGQUIT:
      return "the node was stopped";
    default:
      return "the caller hung up";
  }
}

}  // namespace

void CheckTime(int32_t& lastActivity) {
  TrapScope scope(loc::kCheckTime);
  if (lastActivity < 1) lastActivity = SteadySeconds();
  CarrierStepBoundary();

  // With a link, a termination signal is a lost carrier and ends the call
  // through the carrier check. Without one (a local run, whose terminal may
  // have closed, or a call gone local) nothing else would notice it before
  // the inactivity limit: the run ends here, the quiet way.
  if (SerialTerminationSignalled() && !SerialIsOpen()) {
    NodeConsoleEnding("the door was stopped");
    DoorExit("N");
  }

  // Stamps are seconds of the steady clock: idle time counts on past midnight
  // and through any setting of the wall clock, which neither ends the call
  // for idleness nor lets an idle caller stay for good. A stamp the steady
  // clock cannot have given (a door's second of the day) counts as now.
  const int32_t idle = SecondsSinceActivity(lastActivity);
  if (ds.inactivityLimit < 60) ds.inactivityLimit = 300;
  CarrierStepBoundary();

  if (idle > ds.inactivityLimit) {
    NodeConsoleEnding("the caller was idle too long");
    NewLines(2);
    ColorPrint(TimeoutText(ds.inactivityLimit), {.fg = 12, .beep = true, .newline = true, .centre = true});
    Delay(3);
    DoorExit("Y");
  }
  CarrierStepBoundary();

  if (ds.timeLeft < 2) {
    NodeConsoleEnding("the caller's time ran out");
    NewLines(1);
    ColorPrint("Sorry, but your time has expired!", {.fg = 12, .beep = true, .newline = true, .centre = true});
    DoorExit("Y");
  }
  CarrierStepBoundary();

  LocalGotoXY(ds.cursorRow, ds.cursorCol);
  if (InRefreshWindow(idle) && !LocalStay()) RefreshPort();
}

// The handler of the carrier-loss event. It has no step boundary of its own:
// once it ends the door the loss is handled, and the event is switched off
// first, so the clear screen sent to the gone caller (which raises the event
// again) cannot start this check a second time.
void CheckCarrier() {
  TrapScope scope(loc::kCheckCarrier);
  if (ds.exitOnCarrierLoss == 0) {
    ds.carrierLost = 1;
    ds.localMode = 1;
    SerialClose();
    return;
  }
  CarrierEventOff();
  NodeConsoleEnding(CarrierLossReason());
  OnMirror([] {
    ClearScreen(0);
    LocalColor(12, 0);
    LocalGotoXY(10, 20);
    LocalWrite("Carrier lost ...");
    LocalColor(11, 0);
    LocalWrite(" Loading " + ds.bbsName + "\r\n");
  });
  DoorExit("N");
}

}  // namespace door
