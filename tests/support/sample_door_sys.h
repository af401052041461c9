// A realistic 52-line DOOR.SYS for the start-up, shutdown and time-watch
// tests, with the few lines those tests vary as parameters.
#pragma once

#include <string>
#include <vector>

namespace door::test {

struct DoorSysCaller {
  std::string port = "COM1:";
  std::string speed = "38400";
  std::string name = "JOHN Q PUBLIC";
};

inline std::vector<std::string> SampleDoorSysLines(const DoorSysCaller& caller = {}) {
  return {
      caller.port, caller.speed, "8", "1", "38400", "Y", "N", "N", "N", caller.name,
      "ANYTOWN, ST", "555-555-0100", "555-555-0101", "SECRET", "100", "12", "12/20/94",
      "3600", "60", "GR", "23", "N", "1,2,3", "1", "12/31/99", "42", "Z", "5", "10", "0",
      "1000", "01/01/70", "C:\\BBS\\MAIN", "C:\\BBS\\GEN", "SYSOP", "JQ", "00:00", "Y", "N",
      "Y", "7", "0", "12/01/94", "13:50", "20:00", "100", "0", "100", "200", "A COMMENT",
      "3", "4",
  };
}

// Lines joined with CR LF, each line ended.
inline std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

inline std::string SampleDoorSys(const DoorSysCaller& caller = {}) {
  return JoinCrLf(SampleDoorSysLines(caller));
}

}  // namespace door::test
