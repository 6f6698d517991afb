// End-to-end runs of the real frqtally binary in temporary node directories: through a pipe
// (plain console), under a pseudo-terminal, and broken off by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_util.h"

extern char** environ;

namespace frq {
namespace {

using test::CrLf;
using test::EmptyLogPlain;
using test::EmptyLogTexts;
using test::EndsWith;
using test::kFiringUp;

const std::string kValidCtl = CrLf({"LOGFILE t-mail.log", "FREQDIRSLIST freqdirs.lst"});
const std::string kBanner =
    std::string("\nFRQTALLY ") + kVersion + "  -  T-Mail download counters  manager (03.08.95)\n";
const char kTestingLine[] = "                    FOR TESTING ONLY !!!!\n";

struct Outcome {
  int status = -1;  // the exit code, or -1 when the program did not exit by itself
  std::string output;
};

// Where the program's standard output and error go: a pipe that is read, a pipe whose reading
// end is already closed, or a pseudo-terminal.
enum class Console { kPipe, kClosedPipe, kTerminal };

// Runs the program in the current directory with `args` and TERM=`term`. `on_output` sees the
// output so far each time more of it arrives. A run that stays silent for 20 seconds is
// killed.
Outcome RunProgram(const std::vector<std::string>& args, Console console, const std::string& term,
                   const std::function<void(pid_t, const std::string&)>& on_output = nullptr) {
  int reader = -1, writer = -1;
  if (console != Console::kTerminal) {
    int fds[2];
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe failed";
    reader = fds[0];
    writer = fds[1];
    if (console == Console::kClosedPipe) {
      close(reader);
      reader = -1;
    }
  } else {
    // An 80x25 terminal that passes the bytes on as they are written.
    struct termios raw;
    cfmakeraw(&raw);
    struct winsize size = {25, 80, 0, 0};
    if (openpty(&reader, &writer, nullptr, &raw, &size) != 0) ADD_FAILURE() << "openpty failed";
  }
  std::vector<std::string> env_texts = {"TERM=" + term};
  for (char** var = environ; *var != nullptr; ++var) {
    if (std::string(*var).rfind("TERM=", 0) != 0) env_texts.push_back(*var);
  }
  std::vector<char*> envp;
  for (std::string& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_texts = {FRQTALLY_BINARY};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : argv_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    if (console == Console::kTerminal) setsid();
    int null_input = open("/dev/null", O_RDONLY);
    dup2(null_input, 0);
    dup2(writer, 1);
    dup2(writer, 2);
    if (reader >= 0) close(reader);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(writer);
  Outcome outcome;
  while (reader >= 0) {
    struct pollfd wait_for = {reader, POLLIN, 0};
    if (poll(&wait_for, 1, 20000) <= 0) {
      ADD_FAILURE() << "the program did not end; output so far: " << outcome.output;
      kill(pid, SIGKILL);
      break;
    }
    char buffer[4096];
    ssize_t n = read(reader, buffer, sizeof buffer);
    if (n <= 0) break;  // the end of the pipe, or EIO once the terminal's last user is gone
    outcome.output.append(buffer, static_cast<size_t>(n));
    if (on_output) on_output(pid, outcome.output);
  }
  if (reader >= 0) close(reader);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  if (WIFEXITED(wait_status)) outcome.status = WEXITSTATUS(wait_status);
  return outcome;
}

// Whether `line` begins with a stamp "DD/MM/YY hh:mm:ss ".
bool HasStamp(const std::string& line) {
  const std::string form = "00/00/00 00:00:00 ";
  if (line.size() < form.size()) return false;
  for (size_t i = 0; i < form.size(); ++i) {
    bool digit = line[i] >= '0' && line[i] <= '9';
    if (form[i] == '0' ? !digit : line[i] != form[i]) return false;
  }
  return true;
}

// The texts of the activity-log lines, each checked for its stamp and CR LF; the empty line
// that closes a run comes back as "".
std::vector<std::string> LogTexts(const std::string& log) {
  std::vector<std::string> texts;
  size_t start = 0;
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = log.substr(start, end - start);
    if (line.empty()) {
      texts.push_back("");
    } else {
      EXPECT_TRUE(HasStamp(line)) << line;
      texts.push_back(line.substr(std::min<size_t>(18, line.size())));
    }
  }
  EXPECT_EQ(start, log.size()) << "the log does not end with CR LF";
  return texts;
}

TEST(EndToEndTest, ThroughAPipeTheConsoleIsPlain) {
  test::TempDir dir;
  dir.Write("frqtally.ctl", kValidCtl);  // found as FRQTALLY.CTL
  test::WriteEmptyLogAndDirList(dir);
  Outcome run = RunProgram({}, Console::kPipe, "xterm");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_EQ(run.output.substr(0, kBanner.size()), kBanner);
  EXPECT_TRUE(EndsWith(run.output, std::string(kTestingLine) + "Reading FRQTALLY.CTL...done.\n" +
                                       EmptyLogPlain() + "Exiting with errorlevel 0\n"));
  // A new activity log gets the name as the program spells it.
  std::vector<std::string> log = {kFiringUp};
  for (const std::string& text : EmptyLogTexts("T-MAIL.LOG")) log.push_back(text);
  log.insert(log.end(), {"Normal shutdown", "\xFE Exiting with errorlevel 0", ""});
  EXPECT_EQ(LogTexts(dir.Read("FRQTALLY.LOG")), log);
}

TEST(EndToEndTest, UnderAPseudoTerminalTheScreenIsClearedAndTheCursorPlaced) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl + CrLf({"FOOBAR 1"}));
  test::WriteEmptyLogAndDirList(dir);
  Outcome run = RunProgram({}, Console::kTerminal, "xterm");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.substr(0, 7), "\x1b[H\x1b[2J");
  EXPECT_NE(run.output.find(kBanner), std::string::npos) << run.output;
  // The message goes to row 6, then the cursor goes back behind "Reading FRQTALLY.CTL..." on
  // row 5 for "done.". The mailer log reader places its lines on rows 6 and 7, with blanks
  // that cover older text.
  EXPECT_TRUE(EndsWith(run.output,
                       "Reading FRQTALLY.CTL...\n"
                       "  Unknown \"FOOBAR\" in FRQTALLY.CTL, line 3\n"
                       "\x1b[5;24Hdone.\n"
                       "\x1b[6;1H" +
                           std::string(test::kStoringLastEvent) + std::string(26, ' ') +
                           "\n\x1b[7;1H" + test::kNoNewFiles + std::string(35, ' ') + "\n\n" +
                           test::kDoneProcessing + "\nExiting with errorlevel 0\n"));
}

TEST(EndToEndTest, ADumbTerminalGetsThePlainConsole) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  test::WriteEmptyLogAndDirList(dir);
  Outcome run = RunProgram({}, Console::kTerminal, "dumb");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_TRUE(EndsWith(run.output, "Reading FRQTALLY.CTL...done.\n" + EmptyLogPlain() +
                                       "Exiting with errorlevel 0\n"));
}

TEST(EndToEndTest, AConsoleThatCannotBeWrittenIsARunTimeError) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl);
  Outcome run = RunProgram({}, Console::kClosedPipe, "xterm");
  // The first console output is the banner's; the report itself cannot be shown either.
  EXPECT_EQ(run.status, 254);
  EXPECT_EQ(LogTexts(dir.Read("FRQTALLY.LOG")),
            (std::vector<std::string>{"Error 101 in proc \"Banner\" : \"Disk write error\"",
                                      "\xFE Exiting with errorlevel 254", ""}));
}

struct ArgsCase {
  std::vector<std::string> args;
  int status;
};

TEST(EndToEndTest, HelpScreenOrMissingControlFile) {
  const std::vector<ArgsCase> cases = {
      {{"/?"}, 0}, {{"?"}, 0}, {{"/h"}, 5}, {{"/??"}, 5}, {{"x", "/?"}, 5},
  };
  for (const ArgsCase& c : cases) {
    SCOPED_TRACE(c.args.back() + " as argument " + std::to_string(c.args.size()));
    test::TempDir dir;  // without FRQTALLY.CTL: no node
    Outcome run = RunProgram(c.args, Console::kPipe, "xterm");
    EXPECT_EQ(run.status, c.status);
    if (c.status == 0) {
      EXPECT_NE(run.output.find("Sincerely yours,  Ivar Lodde\n\nExiting with errorlevel 0\n"),
                std::string::npos)
          << run.output;
    } else {
      EXPECT_TRUE(EndsWith(run.output, std::string(kTestingLine) +
                                           "\aCannot open FRQTALLY.CTL\nNo FRQTALLY.CTL in " +
                                           dir.path() +
                                           ": start frqtally in the node directory, or name it "
                                           "with -C DIR\nExiting with errorlevel 5\n"));
    }
    // A run in a directory that is no node leaves nothing behind there.
    EXPECT_FALSE(dir.Exists("FRQTALLY.LOG"));
  }
}

TEST(EndToEndTest, ASignalDuringThePauseBreaksTheRunOff) {
  for (int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    test::TempDir dir;
    dir.Write("FRQTALLY.CTL", kValidCtl + CrLf({"FOOBAR 1"}));
    const std::string message = "  Unknown \"FOOBAR\" in FRQTALLY.CTL, line 3\n";
    bool sent = false;
    // The program pauses 2000 ms after the message about the unknown key, on a terminal of
    // any kind: a dumb one gives plain lines.
    Outcome run =
        RunProgram({}, Console::kTerminal, "dumb", [&](pid_t pid, const std::string& output) {
          if (!sent && EndsWith(output, message)) {
            sent = true;
            kill(pid, signal_number);
          }
        });
    EXPECT_TRUE(sent);
    EXPECT_EQ(run.status, 255);
    EXPECT_TRUE(EndsWith(run.output, message + "Break have been pressed !\n"
                                               "Exiting with errorlevel 255\n"));
    EXPECT_EQ(LogTexts(dir.Read("FRQTALLY.LOG")),
              (std::vector<std::string>{kFiringUp, "Break have been pressed",
                                        "\xFE Exiting with errorlevel 255", ""}));
  }
}

// A node whose lists are aligned with tabs, whose FILES.BBS has continuation lines and
// bracketed words, and whose counter template carries a label: two runs, each counting every
// delivery once, although the directory list names the file area twice.
TEST(EndToEndTest, TabAlignedListsWithLabelledCountersKeepCounting) {
  test::TempDir dir;
  dir.Write("FRQTALLY.CTL", kValidCtl + CrLf({"MAGICNAMESLIST magic.lst", "DLCOUNTERMASK [Dl:00n]",
                                              "DRIVE F: files"}));
  dir.Write("freqdirs.lst", CrLf({"files/utils\tutilities", "F:\\UTILS\\\t\tthe same area"}));
  dir.Write("magic.lst", CrLf({"LATEST\t(NEWEST)\tF:\\UTILS\\*.*\tthe newest file"}));
  // The list with the counter fields of UTIL.ZIP and NEWS.TXT; the rest never changes.
  auto list_with = [](const std::string& util, const std::string& news) {
    return "UTIL.ZIP\t" + util + "\tDisk utilities [beta]\n\t\tcontinued [7]\nNEWS.TXT\t" + news +
           "\tThe news\n|more news [7]\n+ and more [x]\n"
           "TDRFMT.doc\t.TDR format description (ARVID) [Russian]\n";
  };
  const std::string list = list_with("[Dl:003]", "[Dl:000]");
  dir.Write("files/utils/FILES.BBS", list);
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const char* name : {"util.zip", "NEWS.TXT", "TDRFMT.doc", "FILES.BBS"}) {
    const std::string path = std::string("files/utils/") + name;
    if (!dir.Exists(path)) dir.Write(path, name);
    // NEWS.TXT is the newest file; the directory itself is newer still.
    const int hours_ago = std::string(name) == "NEWS.TXT" ? 24 : 48;
    std::filesystem::last_write_time(path, now - std::chrono::hours(hours_ago));
  }
  dir.Write(
      "t-mail.log",
      CrLf({"03/08 23:40:17 Requesting util.zip", "03/08 23:40:17 Requesting LATEST",
            "03/08 23:40:17 Requesting tdrfmt.doc", "03/08 23:40:25 ZS UTIL.ZIP 300 OK: 2400 cps",
            "03/08 23:40:25 ZS NEWS.TXT 300 OK: 2400 cps",
            "03/08 23:40:25 ZS TDRFMT.doc 300 OK: 2400 cps", "03/08 23:40:33 \xFE End of call"}));
  Outcome run = RunProgram({}, Console::kPipe, "xterm");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("files/utils/FILES.BBS"), list_with("[Dl:004]", "[Dl:001]"));
  // The second line of the directory list is shown and passed over.
  EXPECT_NE(run.output.find("Processing F:\\UTILS\\FILES.BBS"), std::string::npos) << run.output;
  EXPECT_EQ(dir.Read("files/utils/FILES.BAK"), list);

  dir.Write(
      "t-mail.log",
      dir.Read("t-mail.log") +
          CrLf({"04/08 08:00:00 Requesting UTIL.ZIP", "04/08 08:00:05 ZS UTIL.ZIP 300 OK: 2400 cps",
                "04/08 08:00:05 ZS UTIL.ZIP 300 OK: 2400 cps", "04/08 08:00:09 \xFE End of call"}));
  run = RunProgram({}, Console::kPipe, "xterm");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(dir.Read("files/utils/FILES.BBS"), list_with("[Dl:006]", "[Dl:001]"));
}

}  // namespace
}  // namespace frq
