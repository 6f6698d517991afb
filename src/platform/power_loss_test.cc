// The power loss of the fault layer on a real temporary directory: what each kind of power loss
// leaves of unsynced data and unsynced changes to names, that restored files are the same files,
// and that nothing reaches the disk once the power is gone.
#include "platform/power_loss.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fault_injecting_platform.h"
#include "platform/posix_platform.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

// Writes `text` into the file `path`, after what it holds or in its place, with an fsync when
// `sync`.
void Put(Platform& p, const std::string& path, const std::string& text, bool append, bool sync) {
  std::unique_ptr<OutputFile> file;
  ASSERT_EQ(append ? p.OpenAppend(path, &file) : p.Create(path, kDefaultFileMode, &file), 0);
  ASSERT_EQ(file->Write(text), 0);
  if (sync) {
    ASSERT_EQ(file->Sync(), 0);
  }
  ASSERT_EQ(file->Close(), 0);
}

// Renames `from` to `to` in the current directory, through that directory.
int RenameHere(Platform& p, const std::string& from, const std::string& to) {
  std::unique_ptr<Directory> dir;
  if (int error = p.OpenDirectory(".", &dir)) return error;
  return p.RenameAt(*dir, from, to);
}

void SyncHere(Platform& p) {
  std::unique_ptr<Directory> dir;
  ASSERT_EQ(p.OpenDirectory(".", &dir), 0);
  ASSERT_EQ(p.SyncDirectory(*dir), 0);
}

// A directory that holds "a" ("old a") and "b" ("old b"), the current one while it lives, and the
// directory for the power-loss model's second names beside it.
struct CutDir {
  CutDir() {
    test::WriteFile("a", "old a");
    test::WriteFile("b", "old b");
    fs::create_directory(keep_dir);
  }
  ~CutDir() { fs::remove_all(keep_dir); }
  test::TempDir dir;
  const std::string keep_dir = dir.path() + ".kept";
};

// Calls made on a directory that holds "a" ("old a") and "b" ("old b"), and what "a", "b" and
// "c" hold after the power goes ("-" for no file), for each kind of power loss.
struct CutCase {
  const char* name;
  std::function<void(Platform&)> calls;
  const char* dropped;  // PowerLossKind::kDropUnsynced
  const char* kept;     // kKeepNames
  const char* newest;   // kKeepNewestName
};

// Runs the calls of `c` through a fault layer, with the power gone at the call after them.
std::string AfterCut(const CutCase& c, PowerLossKind kind) {
  int calls = 0;
  {
    CutDir count;
    PosixPlatform disk;
    FaultInjectingPlatform faults(&disk);
    c.calls(faults);
    calls = faults.operations();
  }
  CutDir cut;
  PosixPlatform disk;
  FaultInjectingPlatform faults(&disk);
  faults.PowerLossAt(calls + 1, kind, cut.keep_dir);
  c.calls(faults);
  FileInfo info;
  EXPECT_NE(faults.Stat("a", &info), 0);  // the power goes
  EXPECT_TRUE(faults.power_lost());
  EXPECT_TRUE(fs::is_empty(cut.keep_dir));
  std::string files;
  for (const char* name : {"a", "b", "c"}) {
    if (!files.empty()) files += "|";
    files += cut.dir.Exists(name) ? cut.dir.Read(name) : "-";
  }
  return files;
}

TEST(PowerLossModelTest, OnlyWhatWasSyncedStands) {
  const std::vector<CutCase> cases = {
      {"append, no fsync", [](Platform& p) { Put(p, "a", "+", true, false); }, "old a|old b|-",
       "old a|old b|-", "old a|old b|-"},
      {"append, fsync", [](Platform& p) { Put(p, "a", "+", true, true); }, "old a+|old b|-",
       "old a+|old b|-", "old a+|old b|-"},
      {"emptied and written, no fsync", [](Platform& p) { Put(p, "a", "new", false, false); },
       "old a|old b|-", "old a|old b|-", "old a|old b|-"},
      {"new file, fsync, no directory sync", [](Platform& p) { Put(p, "c", "new", false, true); },
       "old a|old b|-", "old a|old b|new", "old a|old b|new"},
      {"new file, directory sync, no fsync",
       [](Platform& p) {
         Put(p, "c", "new", false, false);
         SyncHere(p);
       },
       "old a|old b|", "old a|old b|", "old a|old b|"},
      {"rename over, no directory sync", [](Platform& p) { RenameHere(p, "b", "a"); },
       "old a|old b|-", "old b|-|-", "old b|-|-"},
      {"rename over, directory sync",
       [](Platform& p) {
         RenameHere(p, "b", "a");
         SyncHere(p);
       },
       "old b|-|-", "old b|-|-", "old b|-|-"},
      {"link, then remove, no directory sync",
       [](Platform& p) {
         p.Link("a", "c");
         p.Remove("b");
       },
       "old a|old b|-", "old a|-|old a", "old a|-|-"},
      {"two renames: a to c, then b to a",
       [](Platform& p) {
         RenameHere(p, "a", "c");
         RenameHere(p, "b", "a");
       },
       "old a|old b|-", "old b|-|old a", "old b|-|-"},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AfterCut(c, PowerLossKind::kDropUnsynced), c.dropped) << "unsynced names dropped";
    EXPECT_EQ(AfterCut(c, PowerLossKind::kKeepNames), c.kept) << "unsynced names kept";
    EXPECT_EQ(AfterCut(c, PowerLossKind::kKeepNewestName), c.newest) << "newest name kept";
  }
}

TEST(PowerLossModelTest, RestoredFilesAreTheSameFiles) {
  CutDir cut;
  PosixPlatform disk;
  FileInfo a, b;
  ASSERT_EQ(disk.Stat("a", &a), 0);
  ASSERT_EQ(disk.Stat("b", &b), 0);
  FaultInjectingPlatform faults(&disk);
  faults.PowerLossAt(5, PowerLossKind::kDropUnsynced, cut.keep_dir);
  ASSERT_EQ(faults.Link("a", "c"), 0);
  ASSERT_EQ(RenameHere(faults, "b", "a"), 0);
  ASSERT_EQ(faults.Remove("c"), 0);
  EXPECT_NE(faults.Remove("a"), 0);  // the power goes
  FileInfo now;
  ASSERT_EQ(disk.Stat("a", &now), 0);
  EXPECT_EQ(std::vector<uint64_t>({now.device, now.inode, static_cast<uint64_t>(now.mtime_ns)}),
            std::vector<uint64_t>({a.device, a.inode, static_cast<uint64_t>(a.mtime_ns)}));
  ASSERT_EQ(disk.Stat("b", &now), 0);
  EXPECT_EQ(now.inode, b.inode);
}

TEST(PowerLossModelTest, NothingReachesTheDiskOnceThePowerIsGone) {
  CutDir cut;
  PosixPlatform disk;
  FaultInjectingPlatform faults(&disk);
  faults.PowerLossAt(3, PowerLossKind::kKeepNames, cut.keep_dir);
  std::unique_ptr<OutputFile> open;
  ASSERT_EQ(faults.OpenAppend("a", &open), 0);
  ASSERT_EQ(open->Write("+"), 0);
  EXPECT_NE(open->Sync(), 0);  // the power goes: the append is cut
  EXPECT_NE(open->Write("more"), 0);
  EXPECT_NE(open->SetOwner(0, 0), 0);
  EXPECT_NE(open->Close(), 0);
  std::unique_ptr<OutputFile> created;
  EXPECT_NE(faults.Create("c", kDefaultFileMode, &created), 0);
  EXPECT_NE(faults.Remove("a"), 0);
  EXPECT_NE(RenameHere(faults, "a", "d"), 0);
  std::unique_ptr<InputFile> read;
  EXPECT_NE(faults.OpenRead("a", &read), 0);
  EXPECT_EQ(cut.dir.Read("a"), "old a");
  EXPECT_FALSE(cut.dir.Exists("c"));
  EXPECT_FALSE(cut.dir.Exists("d"));
}

}  // namespace
}  // namespace frq
