// The command line: the options, read in the getopt_long way (options anywhere, "--" ends them,
// short options may be bundled, long options may be shortened while they stay unambiguous),
// and the other arguments, of which the run looks only at the first ("/?" or "?").
#ifndef FRQTALLY_RUN_COMMAND_LINE_H_
#define FRQTALLY_RUN_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <vector>

namespace frq {

// The exit codes of a command line that asks for no run or cannot start one.
inline constexpr int kExitUsage = 64;        // a wrong option (EX_USAGE)
inline constexpr int kExitNoDirectory = 66;  // the -C directory cannot be entered (EX_NOINPUT)
inline constexpr int kExitCheckFailed = 78;  // --check found a problem (EX_CONFIG)

struct CommandLine {
  bool help = false;                     // -h, --help
  bool version = false;                  // -V, --version
  bool add_counters = false;             // --add-counters
  bool dry_run = false;                  // -n, --dry-run
  bool quiet = false;                    // -q, --quiet
  bool verbose = false;                  // -v, --verbose
  bool check = false;                    // --check
  std::optional<std::string> directory;  // -C DIR, --directory=DIR
  std::vector<std::string> arguments;    // the arguments that are no options, in order
  // When not empty, the command line is wrong: this says what is wrong with which option.
  std::string usage_error;
};

// Reads `args` (without the program's name). An argument that begins with "--" must be a known
// long option, and one that begins with a single dash a bundle of option letters (-C takes the
// rest, or the next argument, as its directory); anything else is a usage error, so that a
// mistyped option never starts a run. Every other argument, and everything after "--", is an
// argument ("/?", "?", and "/x" forms that are ignored). Reading stops at -h and -V, which end
// the command line whatever follows. --check goes with neither --add-counters nor --verbose, and
// --verbose not with --quiet.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The lines that --help shows after the help screen: how to call the program and its options.
// None is longer than 79 characters.
const std::vector<std::string>& OptionLines();

}  // namespace frq

#endif  // FRQTALLY_RUN_COMMAND_LINE_H_
