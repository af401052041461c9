// Reading a 52-line DOOR.SYS into the record, and writing it back (the
// write-back replaces the file whole and flushes it to the disk).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/door_state.h"
#include "bench_setup.h"
#include "dropfile/drop_registry.h"
#include "getsys/drop_files.h"
#include "putsys/drop_writers.h"

namespace door::bench {
namespace {

// A temporary directory holding the demo DOOR.SYS, the current one while it lives.
class DropDirectory {
 public:
  DropDirectory() {
    char name[] = "/tmp/door-bench.XXXXXX";
    dir_ = mkdtemp(name);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    std::ofstream(dir_ / "DOOR.SYS", std::ios::binary) << DemoFile("DOOR.SYS");
  }
  ~DropDirectory() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_, old_;
};

void Read(benchmark::State& state) {
  const DropDirectory dir;
  for (auto _ : state) {
    ResetDoorState();
    ds.dropFilePath = "DOOR.SYS";
    ReadDropFileAs(DropFileType::DoorSys);
  }
}

void WriteBack(benchmark::State& state) {
  const DropDirectory dir;
  ResetDoorState();
  ds.dropFilePath = "DOOR.SYS";
  ReadDropFileAs(DropFileType::DoorSys);
  for (auto _ : state) WriteDropFileAs(DropFileType::DoorSys);
}

BENCHMARK(Read)->Name("DoorSys/read");
BENCHMARK(WriteBack)->Name("DoorSys/write_back")->UseRealTime();

}  // namespace
}  // namespace door::bench
