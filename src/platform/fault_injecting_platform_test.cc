// The fault layer in front of another test double: calls pass through to it, and every kind of
// call fails with the error number of the program's table when it is told to.
#include "platform/fault_injecting_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/error_table.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

// One call of each kind on the file "f" (a rename or link to "g", a listing of "."), by path
// and through the directory ".", returning its error number.
struct Call {
  // The kind to make fail, and the last one `make` is expected to reach.
  FakeOp op;
  // May make calls of other kinds on the way: a read first opens "f", and a call by directory
  // first opens ".".
  std::function<int(Platform&)> make;
  // kErrorDiskRead for kRead and kSeek, kErrorDiskWrite for the rest.
  int eio_number;  // what EIO becomes
};

// Some kinds appear more than once, by path and by directory, as each way has its own override to
// test.
std::vector<Call> Calls() {
  // Returns the error of the Create if that fails, otherwise what `then` returns for the open
  // file.
  auto output = [](Platform& p, const std::function<int(OutputFile&)>& then) {
    std::unique_ptr<OutputFile> file;
    int error = p.Create("f", kDefaultFileMode, &file);
    return error != 0 ? error : then(*file);
  };
  auto input = [](Platform& p, const std::function<int(InputFile&)>& then) {
    std::unique_ptr<InputFile> file;
    int error = p.OpenRead("f", &file);
    return error != 0 ? error : then(*file);
  };
  // `then` on the directory "." (its opening is a call of its own).
  auto in_dir = [](Platform& p, const std::function<int(Platform&, Directory&)>& then) {
    std::unique_ptr<Directory> dir;
    int error = p.OpenDirectory(".", &dir);
    return error != 0 ? error : then(p, *dir);
  };
  // Only somewhere to put results: the lambdas that use them capture by value, and are mutable so
  // that they can write to their own copies.
  FileInfo info;
  std::vector<DirEntry> entries;
  return {
      {FakeOp::kOpen, [=](Platform& p) { return input(p, [](InputFile&) { return 0; }); },
       kErrorDiskWrite},
      {FakeOp::kCreate, [=](Platform& p) { return output(p, [](OutputFile&) { return 0; }); },
       kErrorDiskWrite},
      {FakeOp::kRead,
       [=](Platform& p) {
         return input(p, [](InputFile& f) {
           char c;
           int error = 0;
           // Read tells of failure by a negative result and puts the number in `error`, so the two
           // are joined into one here.
           return f.Read(&c, 1, &error) < 0 ? error : 0;
         });
       },
       kErrorDiskRead},
      {FakeOp::kWrite,
       [=](Platform& p) { return output(p, [](OutputFile& f) { return f.Write("x"); }); },
       kErrorDiskWrite},
      {FakeOp::kSync,
       [=](Platform& p) { return output(p, [](OutputFile& f) { return f.Sync(); }); },
       kErrorDiskWrite},
      {FakeOp::kClose,
       [=](Platform& p) { return output(p, [](OutputFile& f) { return f.Close(); }); },
       kErrorDiskWrite},
      {FakeOp::kSeek, [=](Platform& p) { return input(p, [](InputFile& f) { return f.Seek(0); }); },
       kErrorDiskRead},
      {FakeOp::kStat, [=](Platform& p) mutable { return p.Stat("f", &info); }, kErrorDiskWrite},
      {FakeOp::kList, [=](Platform& p) mutable { return p.ListDirectory(".", false, &entries); },
       kErrorDiskWrite},
      {FakeOp::kLink, [](Platform& p) { return p.Link("f", "g"); }, kErrorDiskWrite},
      {FakeOp::kDelete, [](Platform& p) { return p.Remove("f"); }, kErrorDiskWrite},
      {FakeOp::kOpenDirectory,
       [=](Platform& p) { return in_dir(p, [](Platform&, Directory&) { return 0; }); },
       kErrorDiskWrite},
      {FakeOp::kStat,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) {
           FileInfo at;
           return q.StatAt(d, "f", &at);
         });
       },
       kErrorDiskWrite},
      {FakeOp::kOpen,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) {
           std::unique_ptr<InputFile> file;
           return q.OpenReadAt(d, "f", &file);
         });
       },
       kErrorDiskWrite},
      {FakeOp::kOpen,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) {
           std::unique_ptr<OutputFile> file;
           return q.AppendAt(d, "f", &file);
         });
       },
       kErrorDiskWrite},
      {FakeOp::kCreate,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) {
           std::unique_ptr<OutputFile> file;
           // A name the test directory does not hold yet, unlike "f".
           return q.CreateAt(d, "n", kDefaultFileMode, &file);
         });
       },
       kErrorDiskWrite},
      {FakeOp::kRename,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) { return q.RenameAt(d, "f", "g"); });
       },
       kErrorDiskWrite},
      {FakeOp::kDelete,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) { return q.UnlinkAt(d, "f"); });
       },
       kErrorDiskWrite},
      {FakeOp::kSync,
       [=](Platform& p) {
         return in_dir(p, [](Platform& q, Directory& d) { return q.SyncDirectory(d); });
       },
       kErrorDiskWrite},
  };
}

TEST(FaultInjectingPlatformTest, EveryKindOfCallFailsWhenToldAndPassesThroughOtherwise) {
  for (const Call& call : Calls()) {
    // The trace shows the enum's value, so kStat is 9 for both Stat and StatAt.
    SCOPED_TRACE("kind " + std::to_string(static_cast<int>(call.op)));
    // A new directory for each call, since some of them delete or rename "f".
    test::TempDir dir;
    dir.Write("f", "content");
    PosixPlatform inner;
    FaultInjectingPlatform faults(&inner);
    std::vector<FakeOp> seen;
    // The hook runs before the fault is applied, so the failing call is recorded as well.
    faults.on_operation = [&](FakeOp op, const std::string&) { seen.push_back(op); };
    faults.FailOn(call.op, "", EIO);     // on every path
    // If this one were taken, the result would be kErrorAccessDenied instead of the number for
    // EIO.
    faults.FailOn(call.op, "", EACCES);  // the first fault that fits counts
    EXPECT_EQ(call.make(faults), call.eio_number);
    // Nothing may follow the failing call: for kRead, `seen` holds kOpen and then kRead.
    EXPECT_EQ(seen.back(), call.op);
    EXPECT_EQ(faults.operations(), static_cast<int>(seen.size()));
    // The same call through a layer without faults, and through the one with a fault elsewhere.
    FaultInjectingPlatform clean(&inner);
    // The failed call never reached `inner`, so "f" is still there for this one. No path used
    // contains "elsewhere", so the fault stays idle.
    clean.FailOn(call.op, "elsewhere", EIO);
    EXPECT_EQ(call.make(clean), 0);
  }
}

TEST(FaultInjectingPlatformTest, TheNthCallFailsWhateverItsKind) {
  test::TempDir dir;
  dir.Write("f", "content");
  PosixPlatform inner;
  FaultInjectingPlatform faults(&inner);
  FileInfo info;
  EXPECT_EQ(faults.Stat("f", &info), 0);
  // One call has been made, so the third one in all is to fail.
  faults.FailNth(2, EACCES);  // counted from now on
  // Call 2, which passes; "f" is no link, so the result is empty anyway.
  EXPECT_EQ(faults.ReadLink("f"), "");
  // Call 3 gets the fault, and the next line shows that the file was not touched.
  EXPECT_EQ(faults.Remove("f"), kErrorAccessDenied);
  EXPECT_TRUE(dir.Exists("f"));
  // Call 4 succeeds because the fault was used up by call 3.
  EXPECT_EQ(faults.Remove("f"), 0);
  EXPECT_EQ(faults.operations(), 4);
  EXPECT_FALSE(dir.Exists("f"));
}

TEST(FaultInjectingPlatformTest, FailedQueriesWithoutAnErrorNumber) {
  test::TempDir dir;
  dir.Write("f", "content");
  std::filesystem::create_symlink("f", dir.path() + "/link");
  PosixPlatform inner;
  FaultInjectingPlatform faults(&inner);
  EXPECT_EQ(faults.ReadLink("link"), "f");
  // Starts as true so that the check below proves LockFile has cleared it.
  bool busy = true;
  // The lock is a temporary and is released at the end of this statement, so it cannot disturb the
  // later ones.
  EXPECT_NE(faults.LockFile("f", false, &busy), nullptr);
  EXPECT_FALSE(busy);

  faults.FailOn(FakeOp::kReadLink, "link", EIO);
  faults.FailOn(FakeOp::kLock, "f", EWOULDBLOCK);
  EXPECT_EQ(faults.ReadLink("link"), "");  // as for a name that is no link
  EXPECT_EQ(faults.LockFile("f", false, &busy), nullptr);
  EXPECT_TRUE(busy);  // as when another process holds the lock
  // The path "g" does not contain "f", so the EWOULDBLOCK fault above does not catch it and EACCES
  // applies.
  faults.FailOn(FakeOp::kLock, "g", EACCES);
  dir.Write("g", "");
  EXPECT_EQ(faults.LockFile("g", true, &busy), nullptr);
  EXPECT_FALSE(busy);

  // The same through a directory, on the directory's path and on the name's in it.
  std::filesystem::create_directory(dir.path() + "/d");
  // The target need not exist in "d": only the text of the link is read.
  std::filesystem::create_symlink("f", dir.path() + "/d/other");
  std::unique_ptr<Directory> d;
  ASSERT_EQ(faults.OpenDirectory("d", &d), 0);
  EXPECT_EQ(faults.ReadLinkAt(*d, "other"), "f");
  EXPECT_NE(faults.LockDirectory(*d, false, &busy), nullptr);
  // Matches the directory's path and the name joined; the earlier fault on "link" does not fit
  // this path.
  faults.FailOn(FakeOp::kReadLink, "d/other", EIO);
  faults.FailOn(FakeOp::kLock, "d", EWOULDBLOCK);
  EXPECT_EQ(faults.ReadLinkAt(*d, "other"), "");
  EXPECT_EQ(faults.LockDirectory(*d, false, &busy), nullptr);
  EXPECT_TRUE(busy);
}

TEST(FaultInjectingPlatformTest, CallsThatAreNoFileOperationsPassThroughUncounted) {
  test::TempDir dir;
  dir.Write("sub/f", "");
  PosixPlatform inner;
  FaultInjectingPlatform faults(&inner);
  // Set before the calls below, so that one counted by mistake would use up the failure and the
  // last check would not see it.
  faults.FailNth(1, EIO);
  EXPECT_EQ(faults.IsSuperUser(), inner.IsSuperUser());
  EXPECT_EQ(faults.ChangeDirectory("sub"), "");
  EXPECT_TRUE(test::EndsWith(faults.CurrentDirectory(), "/sub"));
  EXPECT_EQ(faults.operations(), 0);
  FileInfo info;
  // "f" does exist in "sub", where the run now is, so the error can only be the injected one.
  EXPECT_EQ(faults.Stat("f", &info), kErrorDiskWrite);  // the first counted call
}

}  // namespace
}  // namespace frq
