/*
 * Gives each fuzz input a clean start inside one temporary directory per process. FreshCall comes
 * first: it enters that directory, resets the program state and installs a fixed clock, which
 * RemoteCaller then relies on when it sets up a caller. WriteBytes and ReadBytes take names
 * relative to the current directory, so they belong after FreshCall as well.
 */
#include "fuzz_call.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/door_state.h"
#include "console/console.h"
#include "display/status_line.h"
#include "jmblin/program_state.h"

namespace door::fuzz {
namespace {

std::filesystem::path& PrivateDir() {
  static std::filesystem::path dir;
  return dir;
}

void RemovePrivateDir() {
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(PrivateDir(), ec);
}

void EnterPrivateDir() {
  if (!PrivateDir().empty()) return;
  char tmpl[] = "/tmp/doorfuzz.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  PrivateDir() = tmpl;
  std::filesystem::current_path(PrivateDir());
  // Registered after the static in PrivateDir was built, so the handler runs before that path is
  // destroyed.
  std::atexit(RemovePrivateDir);
}

}  // namespace

void Broken(const char* property, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, property);
  // abort skips the atexit handler, so the directory and its files stay behind.
  std::abort();
}

ManualClock& FreshCall() {
  EnterPrivateDir();
  ResetProgramState();
  auto clock = std::make_unique<ManualClock>(DateTime{1994, 12, 21, 14, 5, 9});
  // Taken before the move, which leaves clock null.
  ManualClock& manual = *clock;
  SetClock(std::move(clock));
  return manual;
}

void EmptyPrivateDir() {
  EnterPrivateDir();
  for (const auto& entry : std::filesystem::directory_iterator(PrivateDir()))
    std::filesystem::remove_all(entry.path());
  std::filesystem::current_path(PrivateDir());
}

TestLink& RemoteCaller(bool ansi) {
  TestLink& link = UseTestLink();
  ds.localMode = 0;
  ds.ansiDetected = ansi ? -1 : 0;
  ds.colorMode = ansi ? -1 : 0;
  ds.screenDisplay = -1;
  ds.cursorRow = 1;
  ds.cursorCol = 1;
  ds.timeLeftAtStart = 60;
  ds.timeLeft = 60;
  StartTimeAccounting();  // 14:05, from the manual clock
  ds.loginMinute = 14 * 60 + 5;
  ds.inactivityLimit = 300;
  ds.exitOnCarrierLoss = 1;
  // The door's rows, as start-up leaves the window for the call.
  LocalSetWindow(1, 23);
  return link;
}

void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace door::fuzz
