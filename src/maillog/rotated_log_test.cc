// The rotated remainder is the file beside the log that the resume hint names: the one that was
// the log itself before any copy, never a compressed one, a directory or a FIFO, nor a file whose
// name does not begin with the log's.
#include "maillog/rotated_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maillog/search_lines.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;

const std::string kOld = test::CrLf({"16/12 01:00:00 Incoming call", "16/12 01:00:05 \xFE End"});

// The hint a run stores for the last line of the log at `path`.
ResumeHint HintFor(RunContext& ctx, const std::string& path) {
  std::unique_ptr<InputFile> file;
  EXPECT_EQ(ctx.platform.OpenRead(path, &file), 0);
  LogCursor log(*file);
  LinePlace last;
  while (log.Next()) last = log.Place();
  ResumeHint hint{file->Info().device,
                  file->Info().inode,
                  FingerprintSizeFor(log.offset()),
                  0,
                  log.offset(),
                  last.start,
                  last.after,
                  last.number,
                  last.keys};
  hint.fingerprint = *Fingerprint(*file, hint.fingerprint_size);
  return hint;
}

TEST(RotatedLogTest, FindsTheFileTheHintNamesBesideTheLog) {
  struct Case {
    const char* why;
    std::vector<std::string> copies;  // files beside the log that hold the old text
    bool moved;                       // the old log itself was moved to t-mail.log.1
    std::string found;                // as shown; "" for none
  };
  const Case cases[] = {
      {"moved away", {}, true, "T-MAIL.LOG.1"},
      {"moved away, and copies of it beside: the moved file first",
       {"T-MAIL.LOG.0"},
       true,
       "T-MAIL.LOG.1"},
      {"copied away (copytruncate)", {"t-mail.log-20241216"}, false, "T-MAIL.LOG-20241216"},
      {"copies in the order of their names",
       {"T-MAIL.LOG.b", "T-MAIL.LOG.a"},
       false,
       "T-MAIL.LOG.A"},
      {"compressed copies are never read", {"t-mail.log.1.gz", "T-MAIL.LOG.2.XZ"}, false, ""},
      {"a name that does not begin with the log's", {"OLD-T-MAIL.LOG", "T-MAIL.LO"}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    test::TempDir dir;
    test::FakeRun run;
    dir.Write("T-MAIL.LOG", kOld);
    const ResumeHint hint = HintFor(run.ctx, "T-MAIL.LOG");
    for (const std::string& copy : c.copies) dir.Write(copy, kOld + "16/12 02:00:00 more\r\n");
    if (c.moved) fs::rename("T-MAIL.LOG", "t-mail.log.1");
    // The mailer's new log, and what else stands beside it.
    dir.Write("T-MAIL.LOG", "16/12 03:00:00 Incoming call\r\n");
    dir.Write("T-MAIL.LOG.9", "16/12 03:00:00 another start\r\n");
    fs::create_directory("T-MAIL.LOG.D");
    ASSERT_EQ(mkfifo("T-MAIL.LOG.FIFO", 0600), 0);
    std::optional<RotatedRemainder> found =
        FindRotatedRemainder(run.ctx, "T-MAIL.LOG", dir.path() + "/T-MAIL.LOG", hint);
    EXPECT_EQ(found ? found->shown : "", c.found);
  }
}

}  // namespace
}  // namespace frq
