// The program's error numbers: the number every failure is reported with, and its name as the
// exit report shows it. File operations of the platform return these numbers (0 for success);
// a failure the table has no number for is reported as kErrorUnlistedBase plus the errno.
#ifndef FRQTALLY_PLATFORM_ERROR_TABLE_H_
#define FRQTALLY_PLATFORM_ERROR_TABLE_H_

#include <string>

namespace frq {

inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorPathNotFound = 3;
inline constexpr int kErrorTooManyOpenFiles = 4;
inline constexpr int kErrorAccessDenied = 5;
inline constexpr int kErrorInvalidHandle = 6;
inline constexpr int kErrorInvalidAccessCode = 12;
inline constexpr int kErrorInvalidDrive = 15;
inline constexpr int kErrorAcrossDrives = 17;
inline constexpr int kErrorDiskRead = 100;
inline constexpr int kErrorDiskWrite = 101;
inline constexpr int kErrorNotOpenForInput = 104;
inline constexpr int kErrorNotOpenForOutput = 105;
inline constexpr int kErrorBadNumber = 106;  // a number that does not read: it has no name
inline constexpr int kErrorWriteProtected = 150;
inline constexpr int kErrorDriveNotReady = 152;
inline constexpr int kErrorSeek = 156;
inline constexpr int kErrorSectorNotFound = 158;
inline constexpr int kErrorHardware = 162;
inline constexpr int kErrorDivisionByZero = 200;
inline constexpr int kErrorRangeCheck = 201;
inline constexpr int kErrorStackOverflow = 202;
inline constexpr int kErrorHeapOverflow = 203;
inline constexpr int kErrorUnlistedBase = 1000;

struct ErrorTableEntry {
  int number;
  const char* name;
};

// Every error number that has a name.
inline constexpr ErrorTableEntry kErrorTable[] = {
    {kErrorFileNotFound, "File not found"},
    {kErrorPathNotFound, "Path not found"},
    {kErrorTooManyOpenFiles, "Too many open files"},
    {kErrorAccessDenied, "File access denied"},
    {kErrorInvalidHandle, "Invalid file handle"},
    {kErrorInvalidAccessCode, "Invalid file access code"},
    {kErrorInvalidDrive, "Invalid drive number"},
    {kErrorAcrossDrives, "Cannot rename across drives"},
    {kErrorDiskRead, "Disk read error"},
    {kErrorDiskWrite, "Disk write error"},
    {kErrorNotOpenForInput, "File not open for input"},
    {kErrorNotOpenForOutput, "File not open for output"},
    {kErrorWriteProtected, "Disk is write-protected"},
    {kErrorDriveNotReady, "Drive not ready"},
    {kErrorSeek, "Disk seek error"},
    {kErrorSectorNotFound, "Sector not found"},
    {kErrorHardware, "Hardware failure"},
    {kErrorDivisionByZero, "Division by zero"},
    {kErrorRangeCheck, "Range check error"},
    {kErrorStackOverflow, "Stack overflow error"},
    {kErrorHeapOverflow, "Heap overflow error"},
};

// The name of an error number between double quotes; "Non-descripted error-number" for a
// number the table does not name.
inline std::string ErrorName(int number) {
  for (const ErrorTableEntry& entry : kErrorTable) {
    if (entry.number == number) return std::string("\"") + entry.name + "\"";
  }
  return "\"Non-descripted error-number\"";
}

}  // namespace frq

#endif  // FRQTALLY_PLATFORM_ERROR_TABLE_H_
