// ExpandWildcards: the searches over the listed directories, the notices on rows 6 and 7, the
// directory list that cannot be opened, and requests that name a path.
#include "maillog/wildcards.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "maillog/magic_names.h"
#include "platform/run_end.h"
#include "test_util.h"

namespace frq {
namespace {

using Requests = std::vector<std::string>;

// The "Processing" lines of a console transcript, without the blanks that cover old text.
std::vector<std::string> ProcessingLines(const std::string& transcript) {
  std::istringstream lines(transcript);
  std::vector<std::string> found;
  for (std::string line; std::getline(lines, line);) {
    // A search limited to position 0 is a prefix test, so the notices on row 6 are passed over
    // along with whatever else does not start this way.
    if (line.rfind("Processing ", 0) != 0) continue;
    // The prefix guarantees a character that is not a blank, so the position found is valid and
    // the erase removes just the cover. The cases can then compare bare paths.
    line.erase(line.find_last_not_of(' ') + 1);
    found.push_back(line);
  }
  return found;
}

// Records, at every console write, the step name that was current: CurrentProcName at the
// moment a given text went out.
struct ProcNameAtWrites {
  // The hook captures this object and the run by reference, so the recorder has to stay where it
  // was built for as long as the run writes. It must also be set up before the expansion under
  // test, or the writes made earlier would all land in its first chunk.
  explicit ProcNameAtWrites(test::FakeRun& run) {
    run.platform.on_console_write = [this, &run] {
      // Everything behind `seen` belongs to the write just made. Several rows sent together
      // therefore form one chunk, which is what lets a test count writes rather than rows.
      chunks.emplace_back(run.platform.transcript.substr(seen), run.ctx.proc_name);
      seen = run.platform.transcript.size();
    };
  }
  // The step names current when a text that begins with `text` was written, one for each time.
  std::vector<std::string> At(const std::string& text) const {
    std::vector<std::string> names;
    for (const auto& [chunk, name] : chunks) {
      // Only the start of a chunk is compared. A row in the middle of a gathered write is not
      // found: in WorkedExample the second notice would give no names, though it is on the
      // console.
      if (chunk.starts_with(text)) names.push_back(name);
    }
    return names;
  }
  // Length of the transcript already divided into chunks. A test that cleared the transcript while
  // recording would leave this past its end, and substr would throw.
  size_t seen = 0;
  std::vector<std::pair<std::string, std::string>> chunks;
};

// The node of the worked example on drive C: (the directory c), with its names in lower case
// as a Linux node keeps them.
void MakeExampleNode(const test::TempDir& dir, RunContext& ctx) {
  // Each file sits in one of two directories, and utiln.zip is in the nodelist one, so that
  // UTIL?.ZIP has matches in both and the order of the results shows the order of the list.
  for (const char* name : {"c/files/utils/util1.zip", "c/files/utils/util2.zip",
                           "c/files/utils/readme.txt", "c/files/nodelist/nodediff.a12",
                           "c/files/nodelist/nodediff.a19", "c/files/nodelist/utiln.zip"}) {
    dir.Write(name, name);
  }
  // The three lines cover a comment, a directory that ends in a backslash, and one without it that
  // is followed by a description. Both directories must come out with exactly one separator before
  // the mask.
  dir.Write("dirs.lst", test::CrLf({"; directories open for file requests", "C:\\FILES\\UTILS\\",
                                    "C:\\FILES\\NODELIST   nodelists and diffs"}));
  ctx.settings.drives['C'] = "C";
  ctx.settings.freq_dirslist = "DIRS.LST";
  // A name other than the wildcard step's, so that the tests can tell whether the step was entered
  // and whether the caller's name came back.
  ctx.SetProcName("ReadLog");
}

// A console row as the transcript holds it. The tests pass 17 blanks for a notice and 33 for a
// search, which must agree with kNoticeCover and kSearchPathCover.
std::string Padded(const std::string& text, size_t blanks) {
  return text + std::string(blanks, ' ') + "\n";
}

TEST(WildcardsTest, WorkedExample) {
  test::TempDir dir;
  test::FakeRun run;
  MakeExampleNode(dir, run.ctx);
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  ProcNameAtWrites proc_names(run);
  Requests requests = {"NODEDIFF.*", "README.TXT", "", "UTIL?.ZIP"};
  ExpandWildcards(run.ctx, requests);

  // NODEDIFF.* at index 0 becomes NODEDIFF.A12, and A19 is appended at index 4. UTIL?.ZIP at index
  // 3 becomes UTIL1.ZIP, with UTIL2 and UTILN appended at 5 and 6. The plain and the empty request
  // keep their places, so indexes held for the original requests stay valid.
  EXPECT_EQ(requests, (Requests{"NODEDIFF.A12", "README.TXT", "", "UTIL1.ZIP", "NODEDIFF.A19",
                                "UTIL2.ZIP", "UTILN.ZIP"}));
  const std::string notice1 = "Wildcards freq found: NODEDIFF.*. Searching files...";
  const std::string notice2 = "Wildcards freq found: UTIL?.ZIP. Searching files...";
  // The rows come request by request: a notice, then one search for each directory in list order.
  // Searches are shown whether or not they match, as the first one here does not.
  EXPECT_EQ(run.platform.transcript,
            Padded(notice1, 17) + Padded("Processing C:\\FILES\\UTILS\\NODEDIFF.*", 33) +
                Padded("Processing C:\\FILES\\NODELIST\\NODEDIFF.*", 33) + Padded(notice2, 17) +
                Padded("Processing C:\\FILES\\UTILS\\UTIL?.ZIP", 33) +
                Padded("Processing C:\\FILES\\NODELIST\\UTIL?.ZIP", 33));
  // The blanks wipe out the longer "Processing" line of the first request.
  EXPECT_EQ(run.platform.Row(6), notice2);
  EXPECT_EQ(run.platform.Row(7), "Processing C:\\FILES\\NODELIST\\UTIL?.ZIP");
  run.ctx.log.Flush();  // the lines the log still holds
  EXPECT_EQ(test::LogTexts(dir), (std::vector<std::string>{notice1, notice2}));
  // The session's expansions reach the console in one write, made in the wildcard step.
  EXPECT_EQ(proc_names.chunks.size(), 1u);
  EXPECT_EQ(proc_names.At(notice1), std::vector<std::string>{kWildcardsProcName});
  // The step lasts only for the expansion and the final write; afterwards the caller's name is
  // current again.
  EXPECT_EQ(run.ctx.proc_name, "ReadLog");
  EXPECT_TRUE(run.platform.pauses.empty());
}

TEST(WildcardsTest, Searches) {
  struct Case {
    std::string label;
    std::vector<std::string> dir_list;
    Requests before;
    Requests after;
    std::vector<std::string> searched;  // the "Processing" lines
  };
  // Matches are not made unique. In the first case C:\A is listed twice and C:\B once, each search
  // finds x.zip, and the request becomes three equal names: one in its place and two appended.
  const std::vector<Case> cases = {
      {"one name in two directories, one directory twice",
       {"C:\\A", "C:\\A\\   main file area", "C:\\B"},
       {"X*.ZIP"},
       {"X.ZIP", "X.ZIP", "X.ZIP"},
       {"Processing C:\\A\\X*.ZIP", "Processing C:\\A\\X*.ZIP", "Processing C:\\B\\X*.ZIP"}},
      {"every entry, subdirectories, dot and dot-dot included",
       {"C:\\A"},
       {"*.*"},
       {".", "..", "F.TXT", "SUB", "X.ZIP"},
       {"Processing C:\\A\\*.*"}},
      {"matches in the order of the list, then of the search",
       {"C:\\B", "C:\\A"},
       {"F*", "*"},
       {"F.TXT", ".", "..", "X.ZIP", ".", "..", "F.TXT", "SUB", "X.ZIP"},
       {"Processing C:\\B\\F*", "Processing C:\\A\\F*", "Processing C:\\B\\*",
        "Processing C:\\A\\*"}},
      {"nothing found anywhere",
       {"C:\\A", "C:\\NOWHERE", "Q:\\FILES"},
       {"*.ARJ"},
       {"*.ARJ"},
       {"Processing C:\\A\\*.ARJ", "Processing C:\\NOWHERE\\*.ARJ", "Processing Q:\\FILES\\*.ARJ"}},
      {"comments and empty lines passed over, an indented directory searched",
       {"; C:\\B", "", "\t ;C:\\B", " \tC:\\B", ";C:\\B", "C:\\A"},
       {"X.*"},
       {"X.ZIP", "X.ZIP"},
       {"Processing C:\\B\\X.*", "Processing C:\\A\\X.*"}},
      {"Linux directories, relative to the current one",
       {"c/b", "c/a/"},
       {"X.Z?P"},
       {"X.ZIP", "X.ZIP"},
       {"Processing c/b/X.Z?P", "Processing c/a/X.Z?P"}},
      {"a found name with a wildcard in it is not expanded again",
       {"C:\\W"},
       {"A*.ZIP"},
       {"A.ZIP", "A~*.ZIP"},
       {"Processing C:\\W\\A*.ZIP"}},
      {"requests without wildcards, empty ones, and an empty list",
       {},
       {"X.ZIP", "", "*"},
       {"X.ZIP", "", "*"},
       {}},
  };
  // A new directory and a new run for each case, so that neither a kept list nor old console text
  // can carry over into the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    test::TempDir dir;
    test::FakeRun run;
    // sub/inner.txt makes SUB an entry of c/a, while inner.txt itself must not turn up, since a
    // search does not descend. The last name holds a real asterisk, which a Linux file system
    // allows; it tests that a found name is not taken for a new mask.
    for (const char* name :
         {"c/a/x.zip", "c/a/f.txt", "c/a/sub/inner.txt", "c/b/x.zip", "c/w/a.zip", "c/w/a~*.zip"}) {
      dir.Write(name, name);
    }
    dir.Write("dirs.lst", test::CrLf(c.dir_list));
    run.ctx.settings.drives['C'] = "c";
    run.ctx.settings.freq_dirslist = "DIRS.LST";
    Requests requests = c.before;
    ExpandWildcards(run.ctx, requests);
    EXPECT_EQ(requests, c.after);
    // Checked apart from the requests, because a directory without a match leaves no other trace.
    EXPECT_EQ(ProcessingLines(run.platform.transcript), c.searched);
  }
}

// Later sessions take the directories of the list from what the run keeps of it; once the run
// has changed a file, the list is read again, and a changed list is what they search.
TEST(WildcardsTest, LaterSessionsSearchTheListAsTheRunWouldReadItNow) {
  test::TempDir dir;
  test::FakeRun run;
  dir.Write("c/a/x.zip", "");
  dir.Write("c/b/y.zip", "");
  dir.Write("dirs.lst", "c/a\r\n");
  run.ctx.settings.freq_dirslist = "DIRS.LST";
  // Declared outside the lambda so that all the sessions share it. The overload without this
  // argument would start each session with nothing kept.
  KeptExpansions kept;
  auto session = [&run, &kept] {
    // Without this, the searches of earlier sessions would be counted again in the lines returned
    // below.
    run.platform.transcript.clear();
    Requests requests = {"?.ZIP"};
    ExpandWildcards(run.ctx, requests, kept);
    return std::make_pair(requests, ProcessingLines(run.platform.transcript));
  };
  const auto first =
      std::make_pair(Requests{"X.ZIP"}, std::vector<std::string>{"Processing c/a/?.ZIP"});
  EXPECT_EQ(session(), first);
  // The list was read to its end by the first session, so the second can take its directories from
  // `kept`. What is compared there is the identity of the kept content, not its text.
  EXPECT_EQ(session(), first);
  dir.Write("dirs.lst", "c/b\r\nc/a\r\n");  // another program changes the list
  EXPECT_EQ(session(), first);              // the run has changed nothing: the list as it read it
  run.ctx.cache.ContentChanged();           // the run writes a file
  // Y.ZIP comes first because c/b now stands first in the list: it replaces the request, and X.ZIP
  // is appended.
  EXPECT_EQ(session(), std::make_pair(Requests{"Y.ZIP", "X.ZIP"},
                                      std::vector<std::string>{"Processing c/b/?.ZIP",
                                                               "Processing c/a/?.ZIP"}));
  dir.Write("dirs.lst", "c/a\r\n");
  run.ctx.cache.ContentChanged();
  // After the list has become shorter, c/b must be gone: a new reading replaces the kept
  // directories instead of adding to them.
  EXPECT_EQ(session(), first);
}

TEST(WildcardsTest, NoWildcardsNoOutputAndNoList) {
  test::TempDir dir;
  test::FakeRun run;
  run.ctx.settings.freq_dirslist = "MISSING.LST";  // opening it would be reported
  Requests requests = {"A.ZIP", "", "README"};
  // No request holds a mask, so the call returns before it builds the session's expansion or looks
  // at the list.
  ExpandWildcards(run.ctx, requests);
  EXPECT_EQ(requests, (Requests{"A.ZIP", "", "README"}));
  EXPECT_EQ(run.platform.transcript, "");
  EXPECT_TRUE(run.platform.pauses.empty());
}

TEST(WildcardsTest, AppendsWithoutABound) {
  test::TempDir dir;
  test::FakeRun run;
  for (int i = 0; i < 200; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "a/f%03d.dat", i);
    dir.Write(name, "");
  }
  dir.Write("dirs.lst", "a\r\n");
  run.ctx.settings.freq_dirslist = "DIRS.LST";
  Requests requests(140, "X.ZIP");
  // A mask in the middle of a full list: its first match must land at index 5 even though the
  // appended names make the vector grow and move its strings. That is why Expand is given an index
  // and not a reference.
  requests[5] = "*.DAT";
  ExpandWildcards(run.ctx, requests);
  // Of the 200 matches one replaces the mask and 199 are appended behind the 140 requests, which
  // gives 339.
  ASSERT_EQ(requests.size(), 140u + 199u);
  EXPECT_EQ(requests[5], "F000.DAT");
  EXPECT_EQ(requests[140], "F001.DAT");
  EXPECT_EQ(requests.back(), "F199.DAT");
}

TEST(WildcardsTest, UnreadableDirectoryListIsReportedForEveryRequest) {
  test::TempDir dir;
  test::FakeRun run;
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  // The name holds an escape character, so the same report also shows how such text is treated: as
  // a question mark on the console, unchanged in the activity log.
  run.ctx.settings.freq_dirslist = "NO\x1B[2JDIRS.LST";
  run.ctx.SetProcName("ReadLog");
  ProcNameAtWrites proc_names(run);
  Requests requests = {"A*", "README", "B?", "C*.*"};
  ExpandWildcards(run.ctx, requests);

  EXPECT_EQ(requests, (Requests{"A*", "README", "B?", "C*.*"}));
  const std::string shown = "Cannot open frequable directories list: NO?[2JDIRS.LST";
  // Three reports for three masks; README causes none. Each report starts a write of its own
  // because the gathered notice is written out before it, and the step is entered before the list
  // is opened.
  EXPECT_EQ(proc_names.At(shown), std::vector<std::string>(3, kWildcardsProcName));
  EXPECT_EQ(run.platform.bells, 3);
  // One pause for each failed attempt: a failure is not remembered, so the next mask tries the
  // list again.
  EXPECT_EQ(run.platform.pauses, (std::vector<int>{1500, 1500, 1500}));
  EXPECT_EQ(run.platform.Row(6), "Wildcards freq found: C*.*. Searching files...");
  EXPECT_EQ(run.platform.Row(7), shown);
  const std::string logged = "Cannot open NO\x1B[2JDIRS.LST";
  const std::string problem =
      "File not found: NO\x1B[2JDIRS.LST (FREQDIRSLIST in FRQTALLY.CTL; "
      "tried " +
      dir.path() + "/NO\x1B[2JDIRS.LST)";
  run.ctx.log.Flush();  // the lines the log still holds
  // Each notice stands before the report of its own request. If the notices were held until the
  // end of the call, all three would follow the reports.
  EXPECT_EQ(test::LogTexts(dir),
            (std::vector<std::string>{
                "Wildcards freq found: A*. Searching files...", logged, problem,
                "Wildcards freq found: B?. Searching files...", logged, problem,
                "Wildcards freq found: C*.*. Searching files...", logged, problem}));
  EXPECT_EQ(run.ctx.proc_name, "ReadLog");
}

TEST(WildcardsTest, FailedReadOfTheListEndsTheRunInTheExpansion) {
  test::TempDir dir;
  test::FakeRun run;
  MakeExampleNode(dir, run.ctx);
  // The read fails, not the opening. A list that cannot be opened is reported and passed over,
  // whereas a failed read has to leave the expansion as a run-time error.
  run.platform.faults().FailOn(FakeOp::kRead, "dirs.lst", EIO);
  Requests requests = {"*.ZIP"};
  try {
    ExpandWildcards(run.ctx, requests);
    // Without this line the test would pass if nothing were thrown, since its checks stand in the
    // handler.
    ADD_FAILURE() << "no run-time error";
  } catch (const RunTimeError& error) {
    EXPECT_EQ(error.number, kErrorDiskRead);
    // The name of the step must survive the unwinding, so that whoever handles the error can still
    // tell where the run ended.
    EXPECT_EQ(run.ctx.proc_name, kWildcardsProcName);
  }
  // What the expansion had to show before the failure is shown all the same.
  EXPECT_EQ(run.platform.Row(6), "Wildcards freq found: *.ZIP. Searching files...");
}

TEST(WildcardsTest, RequestsThatNameAPathAreNotSearched) {
  // Separators of both kinds and drive colons, at the start and in the middle. Each request also
  // holds an asterisk, so it passes the wildcard test and is stopped by IsBareName alone.
  for (const std::string request : {"..\\SECRET\\*.TXT", "../SECRET/*.TXT", "SUB\\*.TXT", "SUB/*",
                                    "C:*.TXT", "C:\\*.TXT", "\\*", "/*", "..*\\*"}) {
    SCOPED_TRACE(request);
    test::TempDir dir;
    test::RecordingPlatform platform;
    RunContext ctx(platform, platform, {});
    dir.Write("files/sub/inner.txt", "");
    dir.Write("secret/s.txt", "");
    dir.Write("dirs.lst", "files\r\n");
    // Drive C leads to the directory with s.txt, and files/sub holds inner.txt, so several of
    // these masks have something to match if they are searched by mistake.
    ctx.settings.drives['C'] = "secret";
    ctx.settings.freq_dirslist = "DIRS.LST";
    Requests requests = {request};
    ExpandWildcards(ctx, requests);
    EXPECT_EQ(requests, Requests{request});
    // The notice comes before the check for a bare name, so a request that is not searched is
    // still announced.
    EXPECT_EQ(platform.Row(6), "Wildcards freq found: " + request + ". Searching files...");
    EXPECT_TRUE(platform.listed.empty());
    // Even the directory list stays unopened: the loop goes on to the next request before Expand
    // is called.
    EXPECT_TRUE(platform.opened.empty());
  }
}

TEST(WildcardsTest, RemoteTextIsShownWithoutControlCharacters) {
  test::TempDir dir;
  test::FakeRun run;
  ASSERT_TRUE(run.ctx.log.Open(kActivityLogName));
  // The directory itself carries an escape and a bell character, so the path shown on row 7 has
  // unprintable text from the list as well as from the request.
  dir.Write("dirs.lst", "\x1B]0;T\aFILES\r\n");
  run.ctx.settings.freq_dirslist = "DIRS.LST";
  const std::string request = "\x1B[2J*\x9B";
  // The first request is a bare mask and is searched. The second holds a backslash and gets its
  // notice only, which is why a single "Processing" line is expected below.
  Requests requests = {request, "\x1B\\*"};
  ExpandWildcards(run.ctx, requests);
  // The \a of the directory name would ring here if it reached the console as it is.
  EXPECT_EQ(run.platform.bells, 0);
  EXPECT_EQ(run.platform.Row(6), "Wildcards freq found: ?\\*. Searching files...");
  EXPECT_EQ(ProcessingLines(run.platform.transcript),
            std::vector<std::string>{"Processing ?]0;T?FILES\\?[2J*?"});
  run.ctx.log.Flush();  // the lines the log still holds
  // The log receives the requests byte for byte; the replacement by question marks belongs to the
  // console.
  EXPECT_EQ(test::LogTexts(dir),
            (std::vector<std::string>{"Wildcards freq found: " + request + ". Searching files...",
                                      "Wildcards freq found: \x1B\\*. Searching files..."}));
}

TEST(WildcardsTest, MagicNameWithAWildcardFileNameIsExpanded) {
  test::TempDir dir;
  test::FakeRun run;
  // The directory of the magic name's path plays no part: only the listed ones are searched.
  for (const char* name : {"c/files/other.lst", "area/b.lst", "area/a.lst", "area/z.zip"}) {
    dir.Write(name, name);
  }
  dir.Write("magic.lst", test::CrLf({"LISTS C:\\FILES\\*.LST", "*.ZIP C:\\X\\ALL.ZIP"}));
  dir.Write("dirs.lst", "AREA\r\n");
  run.ctx.settings.drives['C'] = "c";
  run.ctx.settings.magic_names_list = "MAGIC.LST";
  run.ctx.settings.freq_dirslist = "DIRS.LST";
  Requests requests = {"LISTS", "*.ZIP"};
  // Must come before the expansion: it turns LISTS into the mask *.LST and *.ZIP into the plain
  // name ALL.ZIP. In the other order *.ZIP would be searched for and become Z.ZIP.
  ResolveMagicNames(run.ctx, requests);
  ExpandWildcards(run.ctx, requests);
  // The request *.ZIP is a magic name, whose definition wins over the expansion.
  EXPECT_EQ(requests, (Requests{"A.LST", "ALL.ZIP", "B.LST"}));
  EXPECT_EQ(ProcessingLines(run.platform.transcript),
            std::vector<std::string>{"Processing AREA\\*.LST"});
}

TEST(WildcardsTest, WhichRequestsAreExpanded) {
  struct Case {
    std::string request;
    bool wildcard;
    bool bare;
  };
  // The two answers are independent, so the table mixes them. The empty request counts as bare but
  // holds no mask, and "...*" is bare because the dot names are refused only as whole requests,
  // not as a beginning.
  const std::vector<Case> cases = {
      {"*.*", true, true},  {"UTIL?.ZIP", true, true}, {"README.TXT", false, true},
      {"", false, true},    {"..", false, false},      {".", false, false},
      {"...*", true, true}, {"A\\*", true, false},     {"A/*", true, false},
      {"C:*", true, false}, {"*:", true, false},       {".*", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(IsWildcardRequest(c.request), c.wildcard);
    EXPECT_EQ(IsBareName(c.request), c.bare);
  }
}

}  // namespace
}  // namespace frq
