/*
 * Opens the caller's link through a socket, a serial port or the FOSSIL driver, as the switches
 * already set in ds decide.
 */
#include "jmblin/caller_link.h"

#include "base/door_error.h"
#include "base/door_state.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/door_exit.h"
#include "serial/serial.h"
#include "support/dos_services.h"

namespace door {

namespace {

constexpr int16_t kFlowXonAndRts = 3;

}  // namespace

void OpenCallerLink() {
  // FOSSIL wins: with useFossil 1 the socket is passed over even when socketCall is 1.
  if (ds.useFossil != 1 && ds.socketCall == 1) {
    SerialOpenSocket(ds.socketHandle);
    ReportLinkOpenFailure();
    return;
  }
  if (ds.useFossil != 1) {
    SerialOpen(ds.comPort, ds.irq, 0, 0, 0, kFlowXonAndRts, 0);
    ReportLinkOpenFailure();
    return;
  }
  SerialOpen(ds.comPort, ds.fossilAnswer, 0, 0, 0, kFlowXonAndRts, 1);
  // Any answer but the signature counts as failure and ends the call.
  if (ds.fossilAnswer == kFossilSignature) return;
  ClearScreen(0);
  ColorPrint("Fossil driver not initialized!", {.fg = 12, .blink = true, .row = 10, .col = 1, .newline = true, .centre = true});
  Delay(5);
  DoorExit("Y");
}

}  // namespace door
