// The POSIX platform on a real temporary directory: the error numbers that failed operations
// give, and the two ways of opening a file for writing.
#include "platform/posix_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "test_util.h"

namespace frq {
namespace {

// Runs the errno mapping by itself over tables of cases, then drives PosixPlatform against real
// files, so that both the numbers and the system calls that lead to them are checked. Each
// platform test builds its own test::TempDir and then uses mostly relative names such as "file",
// which works only while that directory is the current one. The TempDir must therefore come before
// the first platform call and outlive the last.
struct ErrnoCase {
  int err;
  FileOp kind;
  int number;
};

// The operation counts as much as the errno: EIO is a disk read error for kRead, but a disk write
// error for kWrite and for kOpen.
TEST(ErrorFromErrnoTest, MapsErrnoOntoTheProgramsErrorNumbers) {
  const std::vector<ErrnoCase> cases = {
      {ENOENT, FileOp::kOpen, kErrorFileNotFound},
      {ENOTDIR, FileOp::kOpen, kErrorPathNotFound},
      {EMFILE, FileOp::kOpen, kErrorTooManyOpenFiles},
      {ENFILE, FileOp::kOpen, kErrorTooManyOpenFiles},
      {EACCES, FileOp::kOpen, kErrorAccessDenied},
      {EPERM, FileOp::kOther, kErrorAccessDenied},
      {EISDIR, FileOp::kOpen, kErrorAccessDenied},
      {EBADF, FileOp::kRead, kErrorInvalidHandle},
      {EXDEV, FileOp::kOther, kErrorAcrossDrives},
      {EROFS, FileOp::kWrite, kErrorWriteProtected},
      {EIO, FileOp::kRead, kErrorDiskRead},
      {EINVAL, FileOp::kRead, kErrorDiskRead},
      {ENOSPC, FileOp::kWrite, kErrorDiskWrite},
      {EIO, FileOp::kWrite, kErrorDiskWrite},
      {EFBIG, FileOp::kWrite, kErrorDiskWrite},
      {EDQUOT, FileOp::kWrite, kErrorDiskWrite},
      {EINVAL, FileOp::kWrite, kErrorDiskWrite},
      {ENOSPC, FileOp::kOther, kErrorDiskWrite},
      {EIO, FileOp::kOpen, kErrorDiskWrite},
  };
  for (const ErrnoCase& c : cases) {
    SCOPED_TRACE("errno " + std::to_string(c.err) + ", kind " +
                 std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(ErrorFromErrno(c.err, c.kind), c.number);
  }
}

// EINVAL has a number of its own for reads and writes, yet for kOpen and kOther it falls through
// to the default name. The number must still be above 0, since 0 means success to callers.
TEST(ErrorFromErrnoTest, OtherFailuresGetANumberWithTheDefaultName) {
  for (int err : {EINVAL, ELOOP, ENAMETOOLONG, EBUSY, EEXIST}) {
    SCOPED_TRACE(err);
    for (FileOp kind : {FileOp::kOpen, FileOp::kOther}) {
      int number = ErrorFromErrno(err, kind);
      EXPECT_GT(number, 0);
      EXPECT_EQ(ErrorName(number), "\"Non-descripted error-number\"");
    }
  }
}

struct OpenCase {
  std::string path;
  int number;
};

// ENOENT alone cannot tell the two apart, so OpenError looks at the parent: for "sub/missing" it
// finds the directory "sub" and reports the file, for "nodir/missing" it finds nothing and reports
// the path. "file/missing" fails with ENOTDIR, which maps to the path error without that look.
TEST(PosixPlatformTest, FailedOpensTellAMissingFileFromAMissingDirectory) {
  test::TempDir dir;
  dir.Write("file", "x");
  dir.Write("sub/inner", "x");
  PosixPlatform platform;
  const std::vector<OpenCase> reads = {
      {"missing", kErrorFileNotFound},       {"sub/missing", kErrorFileNotFound},
      {"nodir/missing", kErrorPathNotFound}, {"file/missing", kErrorPathNotFound},
      {"sub", kErrorAccessDenied},           {dir.path() + "/nodir/x", kErrorPathNotFound},
  };
  for (const OpenCase& c : reads) {
    SCOPED_TRACE("read " + c.path);
    // A fresh pointer for each case, so that the null check below shows that this failed open left
    // it unset.
    std::unique_ptr<InputFile> file;
    EXPECT_EQ(platform.OpenRead(c.path, &file), c.number);
    EXPECT_EQ(file, nullptr);
  }
  const std::vector<OpenCase> writes = {{"nodir/new", kErrorPathNotFound},
                                        {"file/new", kErrorPathNotFound},
                                        {"sub", kErrorAccessDenied}};
  for (const OpenCase& c : writes) {
    SCOPED_TRACE("write " + c.path);
    std::unique_ptr<OutputFile> file;
    // The mode is of no account here: the open itself fails, before any permission bits would be
    // set.
    EXPECT_EQ(platform.Create(c.path, 0, &file), c.number);
    EXPECT_EQ(platform.OpenAppend(c.path, &file), c.number);
  }
  EXPECT_EQ(platform.Remove("missing"), kErrorFileNotFound);
  EXPECT_EQ(platform.Remove("nodir/missing"), kErrorPathNotFound);
  std::unique_ptr<Directory> here;
  ASSERT_EQ(platform.OpenDirectory(".", &here), 0);
  EXPECT_EQ(platform.RenameAt(*here, "missing", "other"), kErrorFileNotFound);
  EXPECT_EQ(platform.UnlinkAt(*here, "missing"), kErrorFileNotFound);
  // For a directory, a missing last component is a missing path too: "nodir" gives the path error
  // here, where OpenRead of "missing" gives the file error.
  for (const char* path : {"nodir", "file", "nodir/deeper"}) {
    SCOPED_TRACE(path);
    std::unique_ptr<Directory> opened;
    EXPECT_EQ(platform.OpenDirectory(path, &opened), kErrorPathNotFound);
  }
}

TEST(PosixPlatformTest, AccessTellsWhatAnOpenWouldMeetWithoutOpening) {
  test::TempDir dir;
  dir.Write("file", "x");
  dir.Write("closed/inner", "x");
  PosixPlatform platform;
  EXPECT_EQ(platform.Access("file", false), 0);
  EXPECT_EQ(platform.Access("file", true), 0);
  // For a directory, write access asks for W_OK and X_OK together.
  EXPECT_EQ(platform.Access(".", true), 0);
  EXPECT_EQ(platform.Access("missing", false), kErrorFileNotFound);
  EXPECT_EQ(platform.Access("nodir/missing", true), kErrorPathNotFound);
  // A directory that may be read but not searched takes no new file; the superuser may all.
  std::filesystem::permissions(dir.path() + "/closed", std::filesystem::perms::owner_read);
  EXPECT_EQ(platform.Access("closed", true), platform.IsSuperUser() ? 0 : kErrorAccessDenied);
}

TEST(PosixPlatformTest, AppendKeepsOldContentAndCreateEmptiesIt) {
  test::TempDir dir;
  PosixPlatform platform;
  std::unique_ptr<OutputFile> file;
  // Appending to a file that does not exist yet creates it.
  ASSERT_EQ(platform.OpenAppend("log", &file), 0);
  ASSERT_EQ(file->Write("one\r\n"), 0);
  ASSERT_EQ(file->Close(), 0);
  ASSERT_EQ(platform.OpenAppend("log", &file), 0);
  ASSERT_EQ(file->Write("two\r\n"), 0);
  ASSERT_EQ(file->Close(), 0);
  EXPECT_EQ(dir.Read("log"), "one\r\ntwo\r\n");

  // "log" exists by now, so the mode passed to openat has no effect; 0640 can come only from
  // TakeOutputFile, which sets the bits on the open descriptor.
  ASSERT_EQ(platform.Create("log", 0640, &file), 0);
  ASSERT_EQ(file->Write("new"), 0);
  ASSERT_EQ(file->Close(), 0);
  EXPECT_EQ(dir.Read("log"), "new");
  FileInfo info;
  ASSERT_EQ(platform.Stat("log", &info), 0);
  // An exact match, so FileInfo::mode must hold the permission bits without the file type that
  // st_mode carries.
  EXPECT_EQ(info.mode, 0640u);
  EXPECT_TRUE(info.is_regular);
  EXPECT_EQ(info.size, 3);
}

TEST(PosixPlatformTest, ListsEveryEntryOfADirectory) {
  test::TempDir dir;
  dir.Write("a.txt", "12345");
  dir.Write("Sub/x", "");
  PosixPlatform platform;
  std::vector<DirEntry> entries;
  for (bool with_details : {true, false}) {
    SCOPED_TRACE(with_details);
    ASSERT_EQ(platform.ListDirectory(".", with_details, &entries), 0);
    // Keyed by name because readdir promises no order.
    std::map<std::string, DirEntry> by_name;
    for (const DirEntry& entry : entries) by_name[entry.name] = entry;
    // ".", "..", "a.txt" and "Sub"; "Sub/x" is not among them, as the listing does not descend.
    ASSERT_EQ(by_name.size(), 4u);
    EXPECT_TRUE(by_name.count(".") && by_name.count(".."));
    EXPECT_FALSE(by_name["a.txt"].is_directory);
    // Without details, an entry whose d_type is known is not passed to fstatat, so its size stays
    // 0. This relies on a file system that reports types: for DT_UNKNOWN the listing calls fstatat
    // anyway and fills in 5.
    EXPECT_EQ(by_name["a.txt"].size, with_details ? 5 : 0);
    EXPECT_TRUE(by_name["Sub"].is_directory);
  }
  EXPECT_NE(platform.ListDirectory("missing", false, &entries), 0);
}

}  // namespace
}  // namespace frq
