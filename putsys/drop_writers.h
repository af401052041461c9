// Drop files: the writers and the dispatch at exit.
#pragma once

#include <string>
#include <vector>

namespace door {

// Writes the drop file back by dropFileType (the "Error writing System
// File!!" banner for a type that has no writer).
void WriteDropFile();

// Writes lines, each with CR LF, replacing the file in one step.
void WriteDropLines(const std::string& path, const std::vector<std::string>& lines);

void WriteDoorSys();

}  // namespace door
