/*
 * Feeds lists of arguments to ParseCommandLine and compares what comes back with tables of
 * expected texts. Reading flattens a CommandLine into one string, so a case checks the flags, the
 * directory, the arguments and the error together, and a flag set by mistake fails the case too.
 * One table holds command lines that are accepted, the other those that end in a usage error. A
 * last test checks the shape of the lines from OptionLines.
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace frq {
namespace {

// What a command line comes to, in one text: the options set, the directory and the arguments
// after the options, or the error.
std::string Reading(const std::vector<std::string>& args) {
  CommandLine line = ParseCommandLine(args);
  // An error hides the rest of the result. For "--add-counters" followed by a lone "-C" the
  // counter flag is already set when the error arises, but the text shows the error alone.
  if (!line.usage_error.empty()) return "error: " + line.usage_error;
  std::string text;
  // The flags come out in this fixed order, not in that of the command line: "--add-counters
  // --version" reads "version add-counters []".
  if (line.help) text += "help ";
  if (line.version) text += "version ";
  if (line.add_counters) text += "add-counters ";
  if (line.dry_run) text += "dry-run ";
  if (line.quiet) text += "quiet ";
  if (line.verbose) text += "verbose ";
  if (line.check) text += "check ";
  // Tests whether a directory was given, not whether it is empty: "--directory=" shows as "dir= ",
  // while no -C at all shows nothing.
  if (line.directory) text += "dir=" + *line.directory + " ";
  text += "[";
  for (const std::string& arg : line.arguments) text += arg + ";";
  return text + "]";
}

struct Case {
  std::vector<std::string> args;
  std::string reading;
};

TEST(ParseCommandLineTest, ReadsOptionsInTheGetoptLongWay) {
  // Some cases turn on one character. "--di" fits only --directory and "--dr" only --dry-run.
  // "--dir=a=b" is split at its first "=", which leaves "a=b" as the value. In "-nCnode" the
  // letters are checked only up to C, so "node" is taken as the directory and not as more options.
  const std::vector<Case> cases = {
      {{}, "[]"},
      {{"/?"}, "[/?;]"},
      {{"?", "x"}, "[?;x;]"},
      {{"-h"}, "help []"},
      {{"--help"}, "help []"},
      {{"--he"}, "help []"},
      {{"-V"}, "version []"},
      {{"--version"}, "version []"},
      {{"--add-counters"}, "add-counters []"},
      {{"-n"}, "dry-run []"},
      {{"--dry-run"}, "dry-run []"},
      {{"--dr"}, "dry-run []"},
      {{"--di=x"}, "dir=x []"},
      {{"-nC", "node"}, "dry-run dir=node []"},
      {{"-nCnode", "--add-counters"}, "add-counters dry-run dir=node []"},
      {{"--add"}, "add-counters []"},
      {{"-C", "/srv/node"}, "dir=/srv/node []"},
      {{"-C/srv/node"}, "dir=/srv/node []"},
      {{"--directory=/srv/node"}, "dir=/srv/node []"},
      {{"--directory", "/srv/node"}, "dir=/srv/node []"},
      {{"--dir=a=b"}, "dir=a=b []"},
      {{"--directory="}, "dir= []"},
      // A directory may begin with a dash; the last -C counts.
      {{"-C", "-h"}, "dir=-h []"},
      {{"-C", "a", "-Cb", "/?"}, "dir=b [/?;]"},
      {{"--add-counters", "-C", "n", "/?", "x"}, "add-counters dir=n [/?;x;]"},
      // Help and version end the command line, whatever follows.
      {{"-h", "--bogus"}, "help []"},
      {{"-Vh"}, "version []"},
      {{"--add-counters", "--version", "-C"}, "version add-counters []"},
      // "--" ends the options; what follows is an argument, dashes or not.
      {{"--"}, "[]"},
      {{"--", "--help"}, "[--help;]"},
      {{"-C", "n", "--", "/?"}, "dir=n [/?;]"},
      {{"-q", "--quiet", "--check", "-nq"}, "dry-run quiet check []"},
      {{"--ch", "-C", "n"}, "check dir=n []"},
      {{"--qu"}, "quiet []"},
      {{"-v"}, "verbose []"},
      {{"-vn", "--verbose", "--add-counters"}, "add-counters dry-run verbose []"},
      {{"--verb"}, "verbose []"},
      // Options stand anywhere before "--", among the other arguments.
      {{"x", "-n", "y"}, "dry-run [x;y;]"},
      {{"/x", "-qn"}, "dry-run quiet [/x;]"},
      {{"x", "--help"}, "help [x;]"},
      {{"/?", "-h"}, "help [/?;]"},
      {{"-C", "n", "/?", "--", "-x"}, "dir=n [/?;-x;]"},
      // Slash arguments stay arguments.
      {{"/h"}, "[/h;]"},
      {{"/n", "?"}, "[/n;?;]"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "<" + arg + ">";
    // The angle brackets keep the argument boundaries visible in a failure: "-nC" and "node" show
    // as <-nC><node>.
    SCOPED_TRACE(shown);
    EXPECT_EQ(Reading(c.args), c.reading);
  }
}

TEST(ParseCommandLineTest, WrongOptionsAreNamedInTheError) {
  // "-hx" is an error although -h ends a command line, because the letters of a bundle are checked
  // before the first is applied. For two options that exclude each other the order in the message
  // comes from the parser's table: "-v --check" names --check first.
  const std::vector<Case> cases = {
      {{"--bogus"}, "error: unknown option '--bogus'"},
      {{"---help"}, "error: unknown option '---help'"},
      {{"--helpme"}, "error: unknown option '--helpme'"},
      {{"--add-counters", "--x=1"}, "error: unknown option '--x'"},
      {{"--help=yes"}, "error: option '--help' takes no value"},
      {{"--add-counters="}, "error: option '--add-counters' takes no value"},
      {{"--directory"}, "error: option '--directory' needs a directory"},
      {{"-C"}, "error: option '-C' needs a directory"},
      {{"--add-counters", "-C"}, "error: option '-C' needs a directory"},
      {{"--=x"}, "error: unknown option '--'"},
      {{"--d"}, "error: ambiguous option '--d' (--directory, --dry-run)"},
      {{"--dry-run=yes"}, "error: option '--dry-run' takes no value"},
      // A single-dash argument is a bundle of option letters, or wrong.
      {{"-y", "-n"}, "error: unknown option '-y'"},
      {{"-nN"}, "error: unknown option '-N' in '-nN'"},
      {{"-N"}, "error: unknown option '-N'"},
      {{"-?"}, "error: unknown option '-?'"},
      {{"-"}, "error: unknown option '-'"},
      {{"-hx"}, "error: unknown option '-x' in '-hx'"},
      {{"-help"}, "error: unknown option '-e' in '-help'"},
      {{"x", "-x"}, "error: unknown option '-x'"},
      {{"--ver"}, "error: ambiguous option '--ver' (--version, --verbose)"},
      {{"--check", "--add-counters"},
       "error: options '--check' and '--add-counters' exclude each other"},
      {{"-v", "--check"}, "error: options '--check' and '--verbose' exclude each other"},
      {{"-qv"}, "error: options '--verbose' and '--quiet' exclude each other"},
  };
  for (const Case& c : cases) {
    // back() needs at least one argument, so a case with an empty list cannot go into this table.
    SCOPED_TRACE(c.args.back());
    EXPECT_EQ(Reading(c.args), c.reading);
  }
}

TEST(OptionLinesTest, FitInEightyColumns) {
  for (const std::string& line : OptionLines()) {
    // The limit is 79 characters, counted in bytes, which equals columns only while the lines stay
    // plain ASCII.
    EXPECT_LT(line.size(), 80u) << line;
    // A tab counts as one byte above but can fill up to eight columns on a screen, so the width
    // check holds only without tabs.
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace frq
