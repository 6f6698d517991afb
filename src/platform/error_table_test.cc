// The names of the error table, and the default for a number it does not name.
#include "platform/error_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace frq {
namespace {

TEST(ErrorNameTest, NamesTheNumbersOfTheTableAndDefaultsTheRest) {
  const std::vector<std::pair<int, std::string>> names = {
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
      {0, "Non-descripted error-number"},
      {1, "Non-descripted error-number"},
      {103, "Non-descripted error-number"},
      {kErrorBadNumber, "Non-descripted error-number"},
      {254, "Non-descripted error-number"},
      {1022, "Non-descripted error-number"},
  };
  for (const auto& [number, name] : names) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ErrorName(number), "\"" + name + "\"");
  }
}

}  // namespace
}  // namespace frq
