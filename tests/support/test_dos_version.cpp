/*
 * Stores the chosen major version where the installed query function, Answer, reads it each time
 * it is called.
 */
#include "support/test_dos_version.h"

#include "support/dos_services.h"

namespace door {

namespace {

int16_t answeredMajor = 0;

void Answer(int16_t& major, int16_t& minor) {
  major = answeredMajor;
  minor = 0;
}

}  // namespace

void SetDosVersionForTest(int16_t major) {
  answeredMajor = major;
  SetDosVersionQuery(major != 0 ? Answer : nullptr);
}

}  // namespace door
