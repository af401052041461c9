#include "console/console.h"
#include "getsys/drop_files.h"
#include "jmblin/door_state.h"
#include "putsys/drop_writers.h"
#include "support/dos_services.h"

namespace door {

namespace {

// The formats whose writers this build does not have yet. Their calls are
// refused at start-up, so this is reached only if that changes before the
// writer comes; the banner then says plainly that nothing was written back.
void WriterNotBuilt() { ShowWriteBackError(); }

}  // namespace

void ShowWriteBackError() {
  LocalErrorBanner();
  LocalWrite("Error writing System File!!");
  Delay(4);
}

void WriteDropFile() {
  switch (ds.dropFileType) {
    case 3:
      WriteDoorSys();
      return;
    case 5:
    case 9:
      return;
    case 8:
      if (ds.logOffRequested) ds.userInfoLogOffFlag.assign(1, 'Y');
      WriteUserinfoDat();
      return;
    case 10:
      WriteTribbsSys();
      return;
    case 1:
    case 2:
    case 4:
    case 6:
    case 7:
      WriterNotBuilt();
      return;
    default:
      ShowWriteBackError();
      return;
  }
}

}  // namespace door
