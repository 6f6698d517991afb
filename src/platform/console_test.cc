// The console on the recorded screen of the test double: terminal and plain mode, text from
// files made safe, the progress text and the keyboard break.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/fake_console.h"

namespace frq {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

struct SafeCase {
  std::string text;
  std::string shown;
};

TEST(SafeTextTest, ShowsControlCharactersAsQuestionMarks) {
  const std::vector<SafeCase> cases = {
      {"", ""},
      {"FILES.BBS ~!", "FILES.BBS ~!"},
      {"\x1b[2J\x1b[1;1H", "?[2J?[1;1H"},
      {"a\tb\r\n", "a?b??"},
      {"\a\b", "??"},
      {std::string("a\0b", 3), "a?b"},
      {"\x1f \x7f", "? ?"},
      {"\x80\x9b\x9f", "???"},
      // Code 160 and above are characters of the code page: the black square stays.
      {"\xa0\xb0\xfe\xff", "\xa0\xb0\xfe\xff"},
  };
  for (const SafeCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SafeText(c.text), c.shown);
  }
}

// The same steps on both kinds of console: a fixed-row message covering older text, a move,
// text from a file, and a status row.
void WriteScreen(Console& console) {
  console.Clear();
  console.Write("\aReading...");
  console.Cover(4);
  console.GotoXY(1, 1);
  console.Write("X");
  console.LineEnd();
  console.GotoXY(1, 2);  // at the start of a line already
  console.WriteText("key\x1b[31m");
  console.ShowStatus(StatusRow::kProgress, "Status\a", 2);
}

TEST(ConsoleTest, TerminalModeClearsPlacesAndCovers) {
  FakeConsole device;
  device.terminal = true;
  Console console(device);
  WriteScreen(console);
  EXPECT_EQ(device.transcript, "\aReading...    X\nkey?[31mStatus?  \n");
  EXPECT_EQ(device.Row(1), "Xeading...");
  EXPECT_EQ(device.Row(2), "key?[31m");
  EXPECT_EQ(device.Row(static_cast<int>(StatusRow::kProgress)), "Status?");
  EXPECT_EQ(device.bells, 1);
}

TEST(ConsoleTest, PlainModeGivesEveryMessageItsOwnLineWithoutCoverBlanks) {
  FakeConsole device;
  device.terminal = false;
  device.Write("old text");  // a plain console is never cleared
  device.transcript.clear();
  Console console(device);
  WriteScreen(console);
  EXPECT_EQ(device.transcript, "\aReading...\nX\nkey?[31m\nStatus?\n");
  EXPECT_EQ(device.Row(1), "old textReading...");
  EXPECT_EQ(device.Row(2), "X");
  EXPECT_EQ(device.Row(3), "key?[31m");
  EXPECT_EQ(device.Row(4), "Status?");
}

// A message that leaves its row with a line end and then moves back (as every unknown key of
// the control file does) gives no empty lines between messages in plain mode, while the empty
// lines the program writes on purpose stay.
TEST(ConsoleTest, PlainModeWritesNoLineEndThatOnlyLeavesARow) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    FakeConsole device;
    device.terminal = terminal;
    Console console(device);
    console.Write("Reading...");
    for (const char* key : {"A", "B"}) {
      console.LineEnd();
      console.Write(std::string("  Unknown ") + key);
      console.LineEnd();
      console.GotoXY(11, 1);
    }
    console.Write("done.");
    console.LineEnd();
    console.LineEnd();
    console.Write("end");
    EXPECT_EQ(device.transcript, terminal ? "Reading...\n  Unknown A\n\n  Unknown B\ndone.\n\nend"
                                          : "Reading...\n  Unknown A\n  Unknown B\ndone.\n\nend");
  }
}

TEST(ConsoleTest, PlainModeWritesProgressOnceInItsFinalState) {
  FakeConsole device;
  device.terminal = false;
  Console console(device);
  console.Write("Searching");
  console.StartProgress(StatusRow::kProgress, "Lines: ", " read", 10, false);
  for (uint64_t line = 1; line <= 20000; ++line) {
    device.monotonic_ms = static_cast<int64_t>(line);
    console.UpdateProgress(line);
  }
  // The next output ends the progress text and shows it first.
  console.Write("done");
  EXPECT_EQ(device.transcript, "Searching\nLines: 20000 read\ndone");
}

// A notice in the middle of a progress ends it where it stood; taken up again, the progress
// still ends in its final state. A running progress is not disturbed by taking it up.
TEST(ConsoleTest, AResumedProgressEndsInItsFinalState) {
  for (bool terminal : {false, true}) {
    SCOPED_TRACE(terminal);
    FakeConsole device;
    device.terminal = terminal;
    Console console(device);
    console.ResumeProgress(1);  // none was started: nothing happens
    console.StartProgress(StatusRow::kProgress, "Line ", "", 0, true);
    console.UpdateProgress(24);
    console.ResumeProgress(24);
    console.GotoRow(StatusRow::kProgress);
    console.Write("Notice");
    console.LineEnd();
    console.ResumeProgress(30);
    device.monotonic_ms += 1000;
    console.UpdateProgress(48);
    console.EndProgress();
    if (terminal) {
      EXPECT_EQ(device.Row(6), "Line 48");
    } else {
      EXPECT_EQ(device.transcript, "Line 24\nNotice\nLine 48\n");
    }
  }
}

TEST(ConsoleTest, TerminalDrawsProgressAtOnceThenThrottledAndFinally) {
  FakeConsole device;
  Console console(device);
  console.StartProgress(StatusRow::kProgress, "Lines: ", "", 3, true);
  for (uint64_t line = 1; line <= 20000; ++line) console.UpdateProgress(line);
  console.EndProgress();
  // The clock stood still: the first number and the last, nothing between.
  EXPECT_EQ(device.transcript, "Lines: 1   \nLines: 20000   \n");
  EXPECT_EQ(device.Row(6), "Lines: 20000");

  device.transcript.clear();
  console.StartProgress(StatusRow::kProgress, "Lines: ", "", 0, false);
  const uint64_t kUpdates = 100000;
  for (uint64_t line = 1; line <= kUpdates; ++line) {
    device.monotonic_ms = static_cast<int64_t>(line);  // a line a millisecond
    console.UpdateProgress(line);
  }
  console.EndProgress();
  size_t draws = Count(device.transcript, "Lines: ");
  EXPECT_GT(draws, 2u);
  EXPECT_LE(draws, kUpdates / 100 + 2);  // at most ten times a second, plus first and last
  EXPECT_EQ(device.Row(6), "Lines: 100000");
  // Nothing more to draw once ended.
  size_t size = device.transcript.size();
  console.EndProgress();
  EXPECT_EQ(device.transcript.size(), size);
}

struct FailureCase {
  const char* what;
  bool terminal, dumb_terminal, error_output_is_console, quiet;
  std::string transcript;    // every byte written to the console
  std::string error_output;  // every byte written to the error output
};

// Failure messages: those that begin with a BEL and those marked, each up to its line end or
// to a move.
TEST(ConsoleTest, FailureMessagesGoToTheErrorOutputWithoutATerminalAndAloneWhenQuiet) {
  const std::string plain =
      "Reading...\n\aCannot open X\nPath not found: X\nStatus\n\abad?\ndone\n";
  const std::string failures = "\aCannot open X\nPath not found: X\n\abad?\n";
  const std::string copied = "Cannot open X\nPath not found: X\nbad?\n";
  const std::vector<FailureCase> cases = {
      {"terminal", true, false, false, false,
       "Reading...\n\aCannot open X\nPath not found: X\nStatus  \n\abad?done\n", ""},
      {"dumb terminal", false, true, false, false, plain, ""},
      {"file", false, false, false, false, plain, copied},
      {"file for both", false, false, true, false, plain, ""},
      {"quiet on a terminal", true, false, false, true, failures, ""},
      {"quiet into a file", false, false, false, true, failures, copied},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsole platform;
    platform.terminal = c.terminal;
    platform.dumb_terminal = c.dumb_terminal;
    platform.error_output_is_console = c.error_output_is_console;
    Console console(platform);
    if (c.quiet) console.SetQuiet();
    console.Write("Reading...");
    console.LineEnd();
    console.Write("\aCannot open X");
    console.LineEnd();
    console.MarkFailure();
    console.Write("Path not found: X");
    console.LineEnd();
    console.ShowStatus(StatusRow::kProgress, "Status", 2);
    console.Write("\a");
    console.WriteText("bad\x1b");
    console.GotoXY(1, 7);
    console.Write("done");
    console.LineEnd();
    console.Pause(100);
    EXPECT_EQ(platform.transcript, c.transcript);
    EXPECT_EQ(platform.error_output, c.error_output);
    // Someone reads a terminal of any kind, unless only the failures are shown.
    EXPECT_EQ(platform.pauses.size(), (c.terminal || c.dumb_terminal) && !c.quiet ? 1u : 0u);
  }
}

TEST(ConsoleTest, TheNextOutputTurnsABreakIntoTheEndOfTheRun) {
  FakeConsole device;
  Console console(device);
  console.StartProgress(StatusRow::kProgress, "Lines: ", "", 0, false);
  console.UpdateProgress(1);
  device.break_flag = 1;
  EXPECT_THROW(console.UpdateProgress(2), BreakSignal);
  EXPECT_THROW(console.Write("x"), BreakSignal);
  EXPECT_THROW(console.LineEnd(), BreakSignal);
  EXPECT_THROW(console.GotoXY(1, 7), BreakSignal);
  EXPECT_THROW(console.Clear(), BreakSignal);
  EXPECT_EQ(device.transcript, "Lines: 1");
  // While the exit report runs, output goes on.
  console.SetEnding();
  EXPECT_NO_THROW(console.Write("Break have been pressed !"));
  EXPECT_EQ(device.Row(6), "Lines: 1Break have been pressed !");
}

// ShowStatuses must write what ShowStatus writes for each text in turn, byte for byte, in every
// mode and whatever the console was in the middle of: a line not ended, a failure message, a
// progress text not yet drawn. Both consoles then go on alike.
TEST(ConsoleTest, AStatusBlockShowsWhatItsTextsOneByOneShow) {
  struct Mode {
    std::string what;
    bool terminal, dumb_terminal, quiet;
  };
  const std::vector<Mode> modes = {{"terminal", true, false, false},
                                   {"dumb terminal", false, true, false},
                                   {"file", false, false, false},
                                   {"quiet into a file", false, false, true}};
  struct Before {
    std::string what;
    std::function<void(Console&)> write;
  };
  const std::vector<Before> befores = {
      {"nothing", [](Console&) {}},
      {"a line not ended", [](Console& c) { c.Write("Reading..."); }},
      {"a failure message", [](Console& c) { c.Write("\aCannot open X"); }},
      {"a progress text to draw",
       [](Console& c) {
         c.StartProgress(StatusRow::kProgress, "Line ", " of LOG", 5, false);
         c.UpdateProgress(1);
         c.UpdateProgress(2);
       }},
  };
  struct Status {
    StatusRow row;
    std::string text;
    int cover;
  };
  const std::vector<Status> statuses = {{StatusRow::kProgress, "Found: A\x1b[2J*.ZIP.", 17},
                                        {StatusRow::kDirectory, "Processing C:\\A\\\a*", 33},
                                        {StatusRow::kDirectory, "", 0},
                                        {StatusRow::kDirectory, "Processing B", 2}};
  for (const Mode& mode : modes) {
    for (const Before& before : befores) {
      SCOPED_TRACE(mode.what + ", " + before.what);
      FakeConsole one_by_one, as_block;
      StatusBlock block;
      for (FakeConsole* device : {&one_by_one, &as_block}) {
        device->terminal = mode.terminal;
        device->dumb_terminal = mode.dumb_terminal;
      }
      Console first(one_by_one), second(as_block);
      for (Console* console : {&first, &second}) {
        if (mode.quiet) console->SetQuiet();
        before.write(*console);
      }
      for (const Status& status : statuses) {
        first.ShowStatus(status.row, status.text, status.cover);
        const std::string_view text = status.text;
        const size_t cut = std::min<size_t>(3, text.size());
        block.Add(status.row, {text.substr(0, cut), text.substr(cut)}, status.cover);
      }
      second.ShowStatuses(block);
      for (Console* console : {&first, &second}) {
        console->Write("after");
        console->LineEnd();
        console->Write("\alast");
        console->Flush();
      }
      EXPECT_EQ(as_block.transcript, one_by_one.transcript);
      EXPECT_EQ(as_block.error_output, one_by_one.error_output);
      for (int row = 1; row <= FakeConsole::kRows; ++row) {
        EXPECT_EQ(as_block.Row(row), one_by_one.Row(row)) << "row " << row;
      }
    }
  }
}

TEST(ConsoleTest, AStatusBlockLooksAtTheBreakFirstAndAnEmptyOneWritesNothing) {
  FakeConsole device;
  Console console(device);
  StatusBlock block;
  console.ShowStatuses(block);
  block.Add(StatusRow::kProgress, {"Wildcards"}, 0);
  device.break_flag = 1;
  EXPECT_THROW(console.ShowStatuses(block), BreakSignal);
  EXPECT_EQ(device.transcript, "");
}

}  // namespace
}  // namespace frq
