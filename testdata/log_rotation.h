// LogRotation: what logrotate does to a mailer log between two runs, for the tests of rotated
// logs: the log moved away (its inode goes with it) and a new, empty one made in its place, or
// the log copied away and emptied where it stands (copytruncate, its inode stays).
#ifndef FRQTALLY_TESTDATA_LOG_ROTATION_H_
#define FRQTALLY_TESTDATA_LOG_ROTATION_H_

#include <string>

namespace frq::testdata {

enum class Rotation { kMove, kCopyTruncate };

// Rotates the log at `log` to `rotated` (which is replaced) the way `how` says; throws
// std::runtime_error naming the path when the file system refuses it.
void RotateLog(const std::string& log, const std::string& rotated, Rotation how);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_LOG_ROTATION_H_
