// genlog.cc: frqtally_genlog, the command line of the test-data generator: it writes a
// synthetic FidoNet node directory for the benchmarks and tests of frqtally (testdata/).
// Everything it writes follows from the options and the seed alone, so two runs with the same
// command line give the same bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "testdata/case_node.h"
#include "testdata/generated_node.h"
#include "testdata/shapes.h"
#include "testdata/small_node.h"

namespace {

using frq::testdata::GeneratedNodeOptions;

// The help text: its head, the shapes (from their table), its tail.
constexpr std::string_view kHelpHead =
    "frqtally_genlog: writes a synthetic node directory for frqtally benchmarks and tests.\n"
    "\n"
    "Usage:\n"
    "  frqtally_genlog --out DIR --log-size BYTES [--seed N] [--dirs N] [--files-per-dir N]\n"
    "                  [--bbs-lines N] [--new-tail BYTES] [--no-eventinfo] [--shape NAME]\n"
    "  frqtally_genlog --out DIR --node small [--control-line TEXT]\n"
    "  frqtally_genlog --out DIR --node case [--dirs N] [--sessions N] [--no-deliveries]\n"
    "\n"
    "Options (sizes take an optional K, M or G suffix for KiB, MiB or GiB):\n"
    "  --out DIR          directory to write into; created if missing. Run frqtally in it.\n"
    "  --node NAME        traffic: the node of a busy system, as the options below make it\n"
    "                     (the default); small: the fixed node of the console tests, one area\n"
    "                     FILES and a log of 600 waiting lines and one session that fetches\n"
    "                     FILES.ZIP, with TEXT as line 3 of FRQTALLY.CTL when given; case:\n"
    "                     N areas (default 10000) area00001 ... that DIRS.LST spells in\n"
    "                     capitals, and a log of N sessions (default 30) that each request\n"
    "                     FILE?.ZIP, which every area holds, and are sent a file with \"OK:\"\n"
    "                     (aborted with --no-deliveries: no pass at the end).\n"
    "  --log-size BYTES   size of T-MAIL.LOG; the log ends at the first line end at or past it.\n"
    "  --seed N           seed of the pseudo-random choices (default 1); same seed, same bytes.\n"
    "  --dirs N           number of file areas AREA1 .. AREAn listed in DIRS.LST (default 2).\n"
    "  --files-per-dir N  real (small) files made for the first N entries of each FILES.BBS,\n"
    "                     which the wildcard requests of the log match (default 40).\n"
    "  --bbs-lines N      lines of each FILES.BBS: a header, entries with counters such as\n"
    "                     [003], and description continuation lines (default 300).\n"
    "  --new-tail BYTES   LOGEVENT.DAT names the last event line before the final BYTES of the\n"
    "                     log, so that only this tail is new to a run. Without it, the log's\n"
    "                     last event line: a run finds no new event.\n"
    "  --no-eventinfo     write no LOGEVENT.DAT (a run then scans the whole log).\n"
    "  --shape NAME       what the log is made of:\n";
constexpr std::string_view kHelpTail =
    "  --help             show this text.\n"
    "\n"
    "Files written into DIR: T-MAIL.LOG, FRQTALLY.CTL, DIRS.LST, LOGEVENT.DAT and\n"
    "AREAn/FILES.BBS with the real files of each area. The times of the traffic and mail logs\n"
    "run forward from 01/01 and stay within one year, so the date and time keys of the log never\n"
    "go back; those of the quirks log run on over New Year, so its date key turns back to\n"
    "101 and an event info file can name an event that a later year has again.\n"
    "Files of an earlier output that a run does not write again (FILES.BAK, FRQTALLY.LOG, real\n"
    "files of a larger --files-per-dir) are left as they are: use an empty DIR for a clean node.\n"
    "A summary line (lines, bytes, sessions, requests, deliveries) is printed at the end.\n";

// Ends the process with status 1 after one line on stderr. Being noreturn, it lets callers such as
// Size and Count go on without a return after a refused value.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "frqtally_genlog: %s\n", message.c_str());
  std::exit(1);
}

void ShowHelp() {
  std::string help(kHelpHead);
  // The shapes come from the same table that Check searches, so the help names exactly the shapes
  // that --shape accepts.
  for (const auto& [name, what] : frq::testdata::ShapeNames()) {
    help += "                       " + std::string(name) + ": " + std::string(what) + "\n";
  }
  help += kHelpTail;
  // The text goes out with its explicit length, and to stdout rather than stderr, as help that was
  // asked for is no error.
  std::fwrite(help.data(), 1, help.size(), stdout);
}

// Parses a size with an optional binary suffix; false for anything else.
bool ParseSize(std::string_view text, uint64_t* value) {
  if (text.empty()) return false;
  // A scale of 1 means that no suffix was found, so the last character stays in the text and must
  // be a digit like the others.
  uint64_t scale = 1;
  const char last = text.back();
  if (last == 'K' || last == 'k') scale = 1ULL << 10;
  if (last == 'M' || last == 'm') scale = 1ULL << 20;
  if (last == 'G' || last == 'g') scale = 1ULL << 30;
  if (scale != 1) text.remove_suffix(1);
  // Refuses a lone suffix: "K" is empty once its letter is gone and would otherwise count as 0.
  if (text.empty()) return false;
  uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Checked before the multiplication, with room for the largest digit, so number * 10 + 9
    // cannot wrap around. Signs, blanks and a second suffix have already failed the digit test
    // above.
    if (number > (UINT64_MAX - 9) / 10) return false;
    number = number * 10 + static_cast<uint64_t>(c - '0');
  }
  // The division tests whether number * scale fits without computing it: with G, the highest
  // number accepted is 2^34 - 1. *value is written after this last test, so a refused text leaves
  // it untouched.
  if (number > UINT64_MAX / scale) return false;
  *value = number * scale;
  return true;
}

// Reads the value through ParseSize and ends the program when that refuses it, so callers get a
// valid number or do not continue. The option name serves the message alone.
uint64_t Size(std::string_view option, std::string_view text) {
  uint64_t value = 0;
  if (!ParseSize(text, &value))
    Fail("bad value for " + std::string(option) + ": " + std::string(text));
  return value;
}

// Reads a number through Size, so suffixes work here too ("1K" is 1024), and refuses what is above
// the limit. The comparison is made in 64 bits before the cast, so a huge value is refused instead
// of being cut down to a small int. The limit must not be negative, or its cast would turn it into
// a huge bound.
int Count(std::string_view option, std::string_view text, int limit) {
  const uint64_t value = Size(option, text);
  if (value > static_cast<uint64_t>(limit)) {
    Fail("bad value for " + std::string(option) + ": " + std::string(text));
  }
  return static_cast<int>(value);
}

// Selects both the options that Check allows (OptionsOf) and the writer that Write calls.
enum class Node { kTraffic, kSmall, kCase };

// What the command line asks for. The settings of every node are kept side by side, because --node
// may come after the options it governs; Check decides at the end whether the options given suit
// the node.
struct Command {
  std::string out;
  Node node = Node::kTraffic;
  GeneratedNodeOptions traffic;
  std::string control_line;
  frq::testdata::CaseNodeOptions case_node;
  std::set<std::string, std::less<>> given;  // the options given, --out and --node aside
};

// The options each node takes.
const std::set<std::string_view>& OptionsOf(Node node) {
  // The sets hold views of string literals, which live as long as the program, so nothing here can
  // dangle.
  static const std::set<std::string_view> kTraffic = {
      "--log-size",  "--seed",     "--dirs",         "--files-per-dir",
      "--bbs-lines", "--new-tail", "--no-eventinfo", "--shape"};
  static const std::set<std::string_view> kSmall = {"--control-line"};
  static const std::set<std::string_view> kCase = {"--dirs", "--sessions", "--no-deliveries"};
  return node == Node::kTraffic ? kTraffic : node == Node::kSmall ? kSmall : kCase;
}

// Takes the value of one option; false for an option of no name.
bool TakeOption(std::string_view option, std::string_view value, Command* command) {
  GeneratedNodeOptions& traffic = command->traffic;
  if (option == "--out") {
    command->out = std::string(value);
  } else if (option == "--node") {
    if (value == "traffic" || value == "small" || value == "case") {
      command->node = value == "traffic" ? Node::kTraffic
                      : value == "small" ? Node::kSmall
                                         : Node::kCase;
    } else {
      // Fail does not return, so the node is never left at its default after a misspelt name.
      Fail("no node is called " + std::string(value) + " (see --help)");
    }
  } else if (option == "--log-size") {
    traffic.log_size = Size(option, value);
  } else if (option == "--seed") {
    traffic.areas.seed = Size(option, value);
  } else if (option == "--dirs") {
    // The busy node has at most 999 areas (Check).
    traffic.areas.dirs = Count(option, value, 1'000'000);
    // Both nodes get the number, as the node may not be known yet. Without --dirs each keeps its
    // own default.
    command->case_node.dirs = traffic.areas.dirs;
  } else if (option == "--files-per-dir") {
    traffic.areas.files_per_dir = Count(option, value, 1'000'000);
  } else if (option == "--bbs-lines") {
    traffic.areas.bbs_lines = Count(option, value, 100'000'000);
  } else if (option == "--new-tail") {
    traffic.new_tail = Size(option, value);
  } else if (option == "--shape") {
    traffic.shape = std::string(value);
  } else if (option == "--control-line") {
    command->control_line = std::string(value);
  } else if (option == "--sessions") {
    command->case_node.sessions = Count(option, value, 1'000'000);
  } else {
    return false;
  }
  return true;
}

// Refuses what the node cannot be made of.
void Check(const Command& command) {
  if (command.out.empty()) Fail("--out is required (see --help)");
  // The set is sorted, so with several unsuitable options the message names the first in character
  // order, not the first typed.
  for (const std::string& option : command.given) {
    if (OptionsOf(command.node).count(option) == 0) {
      Fail(option + " is no option of this node (see --help)");
    }
  }
  // The rules below concern the traffic node alone; the other two have no required option besides
  // --out.
  if (command.node != Node::kTraffic) return;
  if (command.given.count("--log-size") == 0) Fail("--log-size is required (see --help)");
  // TakeOption lets through up to 1,000,000 areas for the sake of the case node, so the lower
  // limit of this node has to be applied here, where the node is known.
  if (command.traffic.areas.dirs > 999) Fail("bad value for --dirs: at most 999 areas");
  bool known_shape = false;
  for (const auto& [name, what] : frq::testdata::ShapeNames()) {
    known_shape = known_shape || name == command.traffic.shape;
  }
  if (!known_shape) Fail("no log shape is called " + command.traffic.shape + " (see --help)");
  // A tail is marked by the event info file, so it cannot be had without one. A tail of 0 counts
  // as not given and passes.
  if (!command.traffic.event_info && command.traffic.new_tail > 0) {
    Fail("--new-tail and --no-eventinfo exclude each other");
  }
}

// Goes through the arguments once, from left to right; when an option with a value is repeated,
// the last one wins. Rules that involve more than one option wait for Check, so the order of the
// options does not matter to them.
Command ParseArgs(int argc, char** argv) {
  Command command;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Acts as soon as it is reached: arguments behind it are not looked at, while a bad one before
    // it has already ended the program.
    if (arg == "--help" || arg == "-h") {
      ShowHelp();
      std::exit(0);
    }
    // The two options without a value must be handled before a value is looked for, or they would
    // swallow the next argument.
    if (arg == "--no-eventinfo" || arg == "--no-deliveries") {
      // Each of these two lines clears its setting only for its own flag and otherwise keeps what
      // an earlier argument made of it.
      command.traffic.event_info = command.traffic.event_info && arg != "--no-eventinfo";
      command.case_node.deliveries = command.case_node.deliveries && arg != "--no-deliveries";
      command.given.emplace(arg);
      continue;
    }
    std::string_view value;
    // Both "--seed 5" and "--seed=5" work. The cut is at the first "=", so "--control-line=A=B"
    // gives the value "A=B".
    const size_t eq = arg.find('=');
    if (eq != std::string_view::npos) {
      // The value has to be taken before arg is shortened to the name, which drops the rest of the
      // text.
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      // The next argument is the value whatever it looks like, even with leading dashes; advancing
      // i keeps it from being read as an option.
      value = argv[++i];
    } else {
      Fail("missing value for " + std::string(arg) + " (see --help)");
    }
    if (!TakeOption(arg, value, &command)) {
      Fail("unknown option " + std::string(arg) + " (see --help)");
    }
    // Recorded only after TakeOption accepted the name. --out and --node are left out because they
    // suit every node and are in none of the sets of OptionsOf.
    if (arg != "--out" && arg != "--node") command.given.emplace(arg);
  }
  Check(command);
  return command;
}

frq::testdata::GeneratedNode Write(const Command& command) {
  switch (command.node) {
    case Node::kSmall:
      return frq::testdata::WriteSmallNode(command.out, command.control_line);
    case Node::kCase:
      return frq::testdata::WriteCaseNode(command.out, command.case_node);
    // Leaves the switch for the return below, so that the function also ends in a return after the
    // last case.
    case Node::kTraffic:
      break;
  }
  return frq::testdata::WriteGeneratedNode(command.out, command.traffic);
}

}  // namespace

int main(int argc, char** argv) {
  const Command command = ParseArgs(argc, argv);
  // Declared outside the try block because the summary below needs it.
  frq::testdata::GeneratedNode node;
  try {
    node = Write(command);
  } catch (const std::exception& e) {
    // An exception from a writer ends like a bad option: one line on stderr and status 1, without
    // a summary.
    Fail(e.what());
  }
  const frq::testdata::LogCounts& log = node.counts;
  // The part per line, 0.0 for a log without lines instead of a division by zero. It serves as an
  // average for the bytes and, times 100, as a percentage for the requests: 50 requests in 200
  // lines give 0.25, printed as 25.0%.
  const auto share = [&](uint64_t part) {
    return log.lines ? static_cast<double>(part) / static_cast<double>(log.lines) : 0.0;
  };
  std::printf(
      "T-MAIL.LOG: %llu lines, %llu bytes (%.1f per line), %llu sessions, %llu requests "
      "(%.1f%% of lines), %llu deliveries of requested files, %llu modem statistics blocks\n",
      static_cast<unsigned long long>(log.lines), static_cast<unsigned long long>(log.bytes),
      share(log.bytes), static_cast<unsigned long long>(log.sessions),
      static_cast<unsigned long long>(log.requests), 100.0 * share(log.requests),
      static_cast<unsigned long long>(node.delivered),
      static_cast<unsigned long long>(log.statistics_blocks));
  return 0;
}
