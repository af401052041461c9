#include "base/door_state.h"
#include "console/console.h"
#include "dropfile/drop_registry.h"
#include "serial/serial.h"
#include "support/dos_services.h"

namespace door {

void ShowWriteBackError() {
  LocalErrorBanner();
  LocalWrite("Error writing System File!!");
  Delay(4);
}

// A writer has no step boundaries: a carrier loss met while it runs (the
// banner's pause) is dealt with after it.
void WriteDropFile() {
  const StepHold hold;
  const DropFormat* row = DropFormatFor(ds.dropFileType);
  if (row == nullptr) {
    ShowWriteBackError();
    return;
  }
  if (row->logOffMark != nullptr && ds.logOffRequested) (ds.*row->logOffMark).assign(1, 'Y');
  WriteDropFileAs(row->type);
}

}  // namespace door
