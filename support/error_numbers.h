// The door's error numbers, each with its text, in one table. A trapped
// failure is reported with one of them (a failure the door cannot name is
// mapped onto the nearest, see ErrorNumberFromErrno); the numbers appear in
// the error file, so they never change.
#pragma once

#include <cstdint>
#include <string>

namespace door {

enum class ErrorNumber : int16_t {
  NextWithoutFor = 1,
  SyntaxError = 2,
  ReturnWithoutGosub = 3,
  OutOfData = 4,
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  DuplicateDefinition = 10,
  DivisionByZero = 11,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  ForWithoutNext = 26,
  WhileWithoutWend = 29,
  WendWithoutWhile = 30,
  FieldOverflow = 50,
  BadFileNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIoError = 57,
  FileAlreadyExists = 58,
  DiskFull = 61,
  InputPastEnd = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  DeviceUnavailable = 68,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// The number as the error file and DoorFailure carry it.
constexpr int16_t NumberOf(ErrorNumber e) { return static_cast<int16_t>(e); }

struct ErrorEntry {
  ErrorNumber number;
  const char* text;
};

// Every error number and the text the sysop sees for it.
inline constexpr ErrorEntry kErrorTexts[] = {
    {ErrorNumber::NextWithoutFor, "NEXT without FOR"},
    {ErrorNumber::SyntaxError, "Syntax Error"},
    {ErrorNumber::ReturnWithoutGosub, "RETURN without GOSUB"},
    {ErrorNumber::OutOfData, "Out of DATA"},
    {ErrorNumber::IllegalFunctionCall, "Illegal Function Call"},
    {ErrorNumber::Overflow, "Overflow"},
    {ErrorNumber::OutOfMemory, "Out of Memory"},
    {ErrorNumber::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::DuplicateDefinition, "Duplicate Definition"},
    {ErrorNumber::DivisionByZero, "Division by Zero"},
    {ErrorNumber::TypeMismatch, "Type Mismatch"},
    {ErrorNumber::OutOfStringSpace, "Out of String Space"},
    {ErrorNumber::DeviceTimeout, "Device Timeout"},
    {ErrorNumber::ForWithoutNext, "FOR without NEXT"},
    {ErrorNumber::WhileWithoutWend, "WHILE without WEND"},
    {ErrorNumber::WendWithoutWhile, "WEND without WHILE"},
    {ErrorNumber::FieldOverflow, "FIELD overflow"},
    {ErrorNumber::BadFileNumber, "Bad File Number"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::BadFileMode, "Bad File Mode"},
    {ErrorNumber::FileAlreadyOpen, "File already OPEN"},
    {ErrorNumber::DeviceIoError, "Device I/O Error"},
    {ErrorNumber::FileAlreadyExists, "File Already Exists"},
    {ErrorNumber::DiskFull, "Disk Full"},
    {ErrorNumber::InputPastEnd, "Input Past End"},
    {ErrorNumber::BadRecordNumber, "Bad record number"},
    {ErrorNumber::BadFileName, "Bad file name"},
    {ErrorNumber::DeviceUnavailable, "Device unavailable"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
};

// Text of an error number ("Undefined error" for a number not in the table).
std::string ErrorText(int16_t errorNumber);

}  // namespace door
