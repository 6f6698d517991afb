// A commit record or run record left by an interrupted run that cannot be read whole (cut
// short, emptied, edited, not a regular file, an `own` line that names anything but the node's
// own files) stops the next run of the real program before anything is counted: it names the
// record and what to do, and changes no file. Restored, or removed, the record lets the run after
// it give the clean result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>

#include "fault_node.h"
#include "filelist/run_record.h"
#include "process_util.h"
#include "run/run.h"
#include "stopped_run.h"
#include "test_util.h"

namespace frq::test {
namespace {

namespace fs = std::filesystem;

struct Damage {
  const char* what;
  const char* record;  // the record damaged
  std::function<void(const std::string& path)> damage;
  bool remove_after;  // the sysop removes the record, rather than restoring it
};

std::string Edited(std::string text, size_t at) {
  text[at] = text[at] == '7' ? '8' : '7';
  return text;
}

TEST(DamagedRecordTest, StopsTheRunNamingTheRecordAndChangesNothing) {
  const CleanRun& clean = SharedCleanRun();
  const std::vector<Damage> damages = {
      {"commit record emptied", "LOGEVENT.DAT.commit",
       [](const std::string& path) { WriteFile(path, ""); }, true},
      {"commit record cut short", "LOGEVENT.DAT.commit",
       [](const std::string& path) {
         std::string text = ReadFile(path);
         WriteFile(path, text.substr(0, text.size() - 30));
       },
       false},
      {"commit record edited", "LOGEVENT.DAT.commit",
       [](const std::string& path) {
         std::string text = ReadFile(path);
         WriteFile(path, Edited(text, text.find("\tLOGEVENT.DAT\t") + 30));
       },
       false},
      {"commit record a directory", "LOGEVENT.DAT.commit",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_directory(path);
       },
       true},
      {"commit record a FIFO", "LOGEVENT.DAT.commit",
       [](const std::string& path) {
         fs::remove(path);
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       },
       true},
      {"run record edited", "LOGEVENT.DAT.run",
       [](const std::string& path) {
         std::string text = ReadFile(path);
         WriteFile(path, Edited(text, text.find("pass\t2\t") + 12));
       },
       false},
      {"own line forged for another file", "LOGEVENT.DAT.run",
       [](const std::string& path) {
         const std::string victim = fs::path(path).parent_path().string() + "/victim";
         WriteFile(path, ReadFile(path) + FormatOwnedFile(victim));
       },
       false},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    WriteFaultNode(dir.path());
    dir.Write("victim", "a file that is none of the node's own\n");
    // The run fails as it puts its first list in place: both records stand, nothing is applied.
    {
      FakePlatform fake;
      fake.faults().FailOn(FakeOp::kRename, "AREA1/FILES.BBS", EACCES);
      ASSERT_EQ(Main(fake, fake, {}), 254) << fake.transcript;
    }
    const std::string record = dir.path() + "/" + d.record;
    const std::string saved = ReadFile(record);
    d.damage(record);
    std::map<std::string, std::string> before = FileTree(dir.path());
    before.erase("FRQTALLY.LOG");

    BinaryOptions run;
    run.dir = dir.path();
    run.output = dir.path() + "/../damaged.out";
    EXPECT_EQ(RunBinary(run), 254);
    const std::string message = std::string(d.record) +
                                " is damaged: restore it, or remove it to count the interrupted "
                                "run again";
    EXPECT_NE(ReadFile(run.output).find("\a" + message + "\n"), std::string::npos)
        << ReadFile(run.output);
    EXPECT_NE(dir.Read("FRQTALLY.LOG").find(message + "\r\n"), std::string::npos);
    std::map<std::string, std::string> after = FileTree(dir.path());
    after.erase("FRQTALLY.LOG");
    EXPECT_EQ(after, before);
    fs::remove(run.output);

    // What the sysop is told to do.
    fs::remove_all(record);
    if (!d.remove_after) WriteFile(record, saved);
    EXPECT_EQ(RunBinary(run), 0) << ReadFile(run.output);
    fs::remove(run.output);
    fs::remove(dir.path() + "/victim");
    ExpectCleanAfterStop(clean, dir, /*applied=*/!d.remove_after);
  }
}

}  // namespace
}  // namespace frq::test
