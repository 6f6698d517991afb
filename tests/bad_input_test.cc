// Bad input: mailer logs of random bytes, NUL bytes and huge lines, files that are no regular
// files, a FILES.BBS behind a symbolic link, odd bytes in every list, and requests that try
// to reach outside the listed directories or to drive the terminal. Each run must end with the
// program's own message or cleanly, never crash, hang or lose a file, and the console must
// carry no control character but the program's own BEL and LF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "filelist/transaction.h"
#include "run/run.h"
#include "test_util.h"

namespace frq {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::RecordingPlatform;

const char kUtilsList[] = "UTIL1.ZIP [007] first utility\r\nUTIL2.ZIP [000] second utility\r\n";
const char kNodesList[] = "NODELIST.Z12 [002] nodelist\r\n";

// A node with two file-request directories, a magic names list, and a directory "outside"
// that no list names.
void MakeNode(const test::TempDir& dir) {
  dir.Write("FRQTALLY.CTL", test::CrLf({"LOGFILE T-MAIL.LOG", "FREQDIRSLIST DIRS.LST",
                                        "MAGICNAMESLIST MAGIC.LST"}));
  dir.Write("DIRS.LST", test::CrLf({"files/utils/", "files/nodes/ nodelists"}));
  dir.Write("MAGIC.LST", test::CrLf({"LATEST (NEWEST) files/utils/*.ZIP"}));
  dir.Write("files/utils/FILES.BBS", kUtilsList);
  dir.Write("files/utils/UTIL1.ZIP", "1");
  dir.Write("files/utils/UTIL2.ZIP", "22");
  dir.Write("files/nodes/FILES.BBS", kNodesList);
  dir.Write("files/nodes/NODELIST.Z12", "333");
  dir.Write("outside/SECRET.TXT", "never searched");
  dir.Write("outside/FILES.BBS", "SECRET.TXT [000] never counted\r\n");
  dir.Write("T-MAIL.LOG", "");
}

// One session of the mailer log: its request lines, then its transfer lines, then its end.
std::string Session(const std::vector<std::string>& requests,
                    const std::vector<std::string>& transfers) {
  std::string log = "03/08 23:40:11 Incoming call, CONNECT 28800\r\n";
  for (const std::string& name : requests) log += "03/08 23:40:17 Requesting " + name + "\r\n";
  for (const std::string& line : transfers) log += "03/08 23:40:25 " + line + "\r\n";
  return log + "03/08 23:40:33 \xFE End of call\r\n";
}

std::string Sent(const std::string& name) { return "ZS " + name + " 300 OK: 2400 cps"; }

// Random bytes, the same for every run of the test; `ctrl_z` allows the byte that ends a file.
std::string RandomBytes(size_t size, bool ctrl_z) {
  std::mt19937 random(6);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    do {
      c = static_cast<char>(random() & 0xFF);
    } while (!ctrl_z && c == '\x1A');
  }
  return bytes;
}

// The control characters among `console` bytes, other than BEL and LF, as their codes.
std::vector<int> StrayControls(const std::string& console) {
  std::vector<int> found;
  for (char c : console) {
    auto code = static_cast<unsigned char>(c);
    bool control = code < 32 || code == 127 || (code >= 128 && code < 160);
    if (control && code != '\a' && code != '\n') found.push_back(code);
  }
  return found;
}

// Runs the program on the test double; the console must stay clean.
int RunFake(RecordingPlatform& platform) {
  int level = Main(platform, platform, {});
  EXPECT_EQ(StrayControls(platform.transcript), std::vector<int>{}) << platform.transcript;
  return level;
}

int RunFake() {
  RecordingPlatform platform;
  return RunFake(platform);
}

struct BinaryRun {
  int level = -1;  // the exit code, or -1 when a signal ended the process
  std::string console;
};

// Runs the program's binary in `dir` with its console going to a file; a run that has not
// ended after 20 seconds is killed, so a blocked run shows as level -1 instead of a hang.
BinaryRun RunBinary(const test::TempDir& dir) {
  const std::string console_path = dir.path() + ".console";
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(console_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0 || chdir(dir.path().c_str()) != 0) _exit(126);
    alarm(20);
    execl(FRQTALLY_BINARY, FRQTALLY_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  BinaryRun run;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return run;
  if (WIFEXITED(status)) run.level = WEXITSTATUS(status);
  run.console = test::ReadFile(console_path);
  fs::remove(console_path);
  return run;
}

struct LogCase {
  const char* what;
  std::string log;
  std::string utils_after;  // files/utils/FILES.BBS after a run
};

// Mailer logs of bad bytes: each run ends normally, twice (the second one resumes from what
// the first stored), with the counts of the sessions that the bad bytes do not hide.
TEST(BadInputTest, MailerLogsOfBadBytesEndNormally) {
  const std::string counted1 =
      "UTIL1.ZIP [008] first utility\r\nUTIL2.ZIP [000] second utility\r\n";
  const std::string counted2 =
      "UTIL1.ZIP [007] first utility\r\nUTIL2.ZIP [001] second utility\r\n";
  const std::string ten_mb(10 << 20, 'x');
  const LogCase cases[] = {
      {"random bytes", RandomBytes(1 << 20, true), kUtilsList},
      {"random bytes around a session",
       RandomBytes(1 << 16, false) + "\r\n" + Session({"UTIL1.ZIP"}, {Sent("UTIL1.ZIP")}) +
           RandomBytes(1 << 16, false) + "\r\n05/08 10:00:00 T-Mail stopped\r\n",
       counted1},
      {"NUL bytes inside lines",
       "03/08 23:40:15 Remote: \0\0\0 node\r\n"s +
           Session({"UTIL1.ZIP", "UTIL2\0.ZIP"s},
                   {"ZS UTIL1.ZIP 300 OK:\0 2400 cps"s, Sent("UTIL2.ZIP")}),
       counted1},
      {"a single line of 10 MB", ten_mb, kUtilsList},
      {"lines of 10 MB around a request",
       ten_mb + "\r\n" + Session({"UTIL2.ZIP " + ten_mb}, {Sent("UTIL1.ZIP"), Sent("UTIL2.ZIP")}),
       counted2},
      {"blanks only", " \t \r\n\r\n\t\t   \r\n \x01\x02 \r\n", kUtilsList},
      {"CR bytes only", std::string(4096, '\r'), kUtilsList},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    MakeNode(dir);
    dir.Write("T-MAIL.LOG", c.log);
    EXPECT_EQ(RunFake(), 0);
    EXPECT_EQ(dir.Read("files/utils/FILES.BBS"), c.utils_after);
    EXPECT_EQ(RunFake(), 0);
    EXPECT_EQ(dir.Read("files/utils/FILES.BBS"), c.utils_after);
    EXPECT_EQ(dir.Read("files/nodes/FILES.BBS"), kNodesList);
  }
}

// A mailer log that is a directory, or a link to one, cannot be opened: exit code 3, and the
// event info file is not touched.
TEST(BadInputTest, MailerLogThatIsADirectoryCannotBeOpened) {
  for (bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "link to a directory" : "directory");
    test::TempDir dir;
    MakeNode(dir);
    fs::remove(dir.path() + "/T-MAIL.LOG");
    fs::create_directory(dir.path() + "/logdir");
    if (through_link) {
      fs::create_directory_symlink("logdir", dir.path() + "/T-MAIL.LOG");
    } else {
      fs::rename(dir.path() + "/logdir", dir.path() + "/T-MAIL.LOG");
    }
    RecordingPlatform platform;
    EXPECT_EQ(RunFake(platform), 3);
    EXPECT_NE(platform.transcript.find("\aCannot open T-Mail`s log: T-MAIL.LOG !\n"),
              std::string::npos)
        << platform.transcript;
    EXPECT_FALSE(dir.Exists("LOGEVENT.DAT"));
    EXPECT_EQ(dir.Read("files/utils/FILES.BBS"), kUtilsList);
  }
}

struct FifoCase {
  const char* file;  // the file that is a FIFO
  int level;
  const char* console;  // a text the console shows
};

// A FIFO in place of any file the program opens is treated as a file that cannot be opened,
// never waited on, and never replaced; nothing else is lost.
TEST(BadInputTest, FifoInPlaceOfAFileNeverBlocks) {
  const FifoCase cases[] = {
      {"T-MAIL.LOG", 3, "Cannot open T-Mail`s log: T-MAIL.LOG !"},
      {"FRQTALLY.CTL", 5, "Cannot open FRQTALLY.CTL"},
      {"FRQTALLY.LOG", 0, "Will work w/o logging"},
      {"DIRS.LST", 2, "Cannot open frequable directories list: DIRS.LST"},
      {"MAGIC.LST", 0, "Cannot open magic names list: MAGIC.LST"},
      // Read as missing, refused as the file to replace: nothing is applied.
      {"LOGEVENT.DAT", 254,
       "Run-time error 5 in procedure \"ReadLog - Last log event infofile processing\""},
      // Its counts are kept for the next run.
      {"files/utils/FILES.BBS", 1, "Cannot create files/utils/FILES.BBS !"},
      // A left-over of the run's own, whatever it is, is removed and made anew where the run
      // changes the list.
      {"pending", 0, "Processing files/utils/FILES.BBS"},
  };
  for (const FifoCase& c : cases) {
    SCOPED_TRACE(c.file);
    test::TempDir dir;
    MakeNode(dir);
    dir.Write("T-MAIL.LOG", Session({"NODELIST.Z12"}, {Sent("NODELIST.Z12")}));
    std::string file = c.file;
    if (file == "pending") {
      test::FakeRun names;
      file = NodeFilesFor(names.ctx).OwnName("files/nodes", "NEW");
    }
    std::string fifo = dir.path() + "/" + file;
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    BinaryRun run = RunBinary(dir);
    EXPECT_EQ(run.level, c.level) << run.console;
    EXPECT_NE(run.console.find(c.console), std::string::npos) << run.console;
    EXPECT_EQ(StrayControls(run.console), std::vector<int>{});
    // The run's own file is replaced and renamed away; every other FIFO stays.
    if (c.file == std::string("pending")) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(fifo)));
    } else {
      EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    }
    EXPECT_EQ(dir.Read("files/nodes/FILES.BBS"),
              c.level <= 1 ? "NODELIST.Z12 [003] nodelist\r\n" : "NODELIST.Z12 [002] nodelist\r\n");
    EXPECT_EQ(test::OwnFilesIn(dir.path() + "/files/utils"), std::vector<std::string>{});
    EXPECT_EQ(test::OwnFilesIn(dir.path() + "/files/nodes"), std::vector<std::string>{});
  }
}

// A FILES.BBS that is a symbolic link: the list it points at is rewritten, the link stays, and
// FILES.BAK keeps the old list.
TEST(BadInputTest, FilesBbsBehindSymbolicLinkIsRewrittenThroughIt) {
  test::TempDir dir;
  MakeNode(dir);
  fs::remove(dir.path() + "/files/utils/FILES.BBS");
  dir.Write("lists/UTILS.BBS", kUtilsList);
  fs::create_symlink("../../lists/UTILS.BBS", dir.path() + "/files/utils/FILES.BBS");
  dir.Write("T-MAIL.LOG", Session({"UTIL2.ZIP"}, {Sent("UTIL2.ZIP")}));
  EXPECT_EQ(RunFake(), 0);
  const std::string link = dir.path() + "/files/utils/FILES.BBS";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../../lists/UTILS.BBS");
  EXPECT_EQ(dir.Read("lists/UTILS.BBS"),
            "UTIL1.ZIP [007] first utility\r\nUTIL2.ZIP [001] second utility\r\n");
  EXPECT_EQ(dir.Read("files/utils/FILES.BAK"), kUtilsList);
}

// Blanks, bytes above 127, NUL bytes and shell metacharacters in directory names, file names,
// descriptions and every list: counted like any other name, shown without control characters.
TEST(BadInputTest, OddBytesInNamesAndListsAreTakenAsTheyStand) {
  const std::string odd_dir = "files/$(touch\x01X);`id`&|\x8E\xE0\x1B[7m'\"";
  const std::string odd_name = "\xC4\xD6*$;&|'\"<>.Z\x01P";
  test::TempDir dir;
  MakeNode(dir);
  dir.Write("DIRS.LST", "files/utils/ remark $(rm -rf /) \0 \x9B\r\n"s + odd_dir +
                            "/ odd \x07 remark\r\n; comment \x1B]0;title\x07\r\n");
  dir.Write(odd_dir + "/FILES.BBS", odd_name + " [001] desc\0ription \x1B[31m red\r\n"s +
                                        "WITH SPACE.ZIP [004] a name with a blank\r\n");
  dir.Write(odd_dir + "/" + odd_name, "x");
  dir.Write(odd_dir + "/WITH SPACE.ZIP", "y");
  dir.Write("MAGIC.LST", "M&M|\x8E (NEWEST) " + odd_dir + "/*<>* remark\r\n" +
                             "SP\xE0"
                             "CE " +
                             odd_dir + "\\WITH SPACE.ZIP\r\n");
  dir.Write("T-MAIL.LOG", Session({"M&M|\x8E",
                                   "SP\xE0"
                                   "CE",
                                   "*\x1B[2J", "UTIL1.ZIP"},
                                  {Sent(odd_name), Sent("UTIL1.ZIP"), Sent("*\x1B[2J")}));
  BinaryRun run = RunBinary(dir);
  EXPECT_EQ(run.level, 0) << run.console;
  EXPECT_EQ(StrayControls(run.console), std::vector<int>{}) << run.console;
  EXPECT_EQ(dir.Read(odd_dir + "/FILES.BBS"), odd_name + " [002] desc\0ription \x1B[31m red\r\n"s +
                                                  "WITH SPACE.ZIP [004] a name with a blank\r\n");
  EXPECT_EQ(dir.Read("files/utils/FILES.BBS"),
            "UTIL1.ZIP [008] first utility\r\nUTIL2.ZIP [000] second utility\r\n");
  EXPECT_FALSE(dir.Exists("X"));
}

// Requests from the remote side that name paths, climb out with "..", or carry terminal
// escape sequences: no directory outside the listed ones (and the node's own, where names are
// looked up) is ever searched, and no escape reaches the console, on the test double or from
// the binary.
TEST(BadInputTest, HostileRequestsStayInsideTheListedDirectories) {
  test::TempDir dir;
  MakeNode(dir);
  dir.Write("T-MAIL.LOG", Session({"..\\..\\*", "/etc/*", "..", "../outside/*", "C:*", "\\*.*",
                                   "FILES\\..\\..\\*", "\x1B[2J\x1B[H*", "*\x1B]0;owned\x07",
                                   std::string("\x9B") + "31m*", "UTIL?.ZIP"},
                                  {Sent("SECRET.TXT"), Sent("passwd"), Sent("UTIL1.ZIP")}));
  RecordingPlatform platform;
  EXPECT_EQ(RunFake(platform), 0);
  const std::string root = fs::weakly_canonical(dir.path()).string();
  const std::set<std::string> allowed = {root, root + "/files/utils", root + "/files/nodes"};
  for (const std::string& listed : platform.listed) {
    EXPECT_EQ(allowed.count(listed), 1u) << "listed " << listed;
  }
  EXPECT_EQ(std::count(platform.listed.begin(), platform.listed.end(), root + "/files/utils"), 1);
  EXPECT_EQ(dir.Read("outside/FILES.BBS"), "SECRET.TXT [000] never counted\r\n");
  EXPECT_EQ(dir.Read("files/utils/FILES.BBS"),
            "UTIL1.ZIP [008] first utility\r\nUTIL2.ZIP [000] second utility\r\n");

  fs::remove(dir.path() + "/LOGEVENT.DAT");
  BinaryRun run = RunBinary(dir);
  EXPECT_EQ(run.level, 0) << run.console;
  EXPECT_EQ(StrayControls(run.console), std::vector<int>{}) << run.console;
  EXPECT_NE(run.console.find("Wildcards freq found: ?[2J?[H*."), std::string::npos) << run.console;
}

}  // namespace
}  // namespace frq
