// ParseCommandLine and the option lines of --help.
#include "run/command_line.h"

#include <string_view>

namespace frq {
namespace {

enum class OptionId {
  kHelp,
  kVersion,
  kDirectory,
  kAddCounters,
  kDryRun,
  kQuiet,
  kVerbose,
  kCheck
};

struct Option {
  OptionId id;
  const char* long_name;
  char letter;  // 0: no short form
  bool takes_directory;
};

constexpr Option kOptions[] = {
    {OptionId::kHelp, "help", 'h', false},
    {OptionId::kVersion, "version", 'V', false},
    {OptionId::kDirectory, "directory", 'C', true},
    {OptionId::kAddCounters, "add-counters", 0, false},
    {OptionId::kDryRun, "dry-run", 'n', false},
    {OptionId::kQuiet, "quiet", 'q', false},
    {OptionId::kVerbose, "verbose", 'v', false},
    {OptionId::kCheck, "check", 0, false},
};

const Option* ByLetter(char letter) {
  for (const Option& option : kOptions) {
    if (option.letter == letter) return &option;
  }
  return nullptr;
}

// The first letter of the bundle `arg` (a dash and letters) that is no option letter, up to
// the end or up to a -C, whose directory may follow in the same argument; 0 when there is none.
// A lone dash has none of its own: the dash itself is given.
char UnknownLetter(std::string_view arg) {
  if (arg.size() < 2) return '-';
  for (char letter : arg.substr(1)) {
    const Option* option = ByLetter(letter);
    if (option == nullptr) return letter;
    if (option->takes_directory) return 0;
  }
  return 0;
}

void Apply(const Option& option, std::string value, CommandLine* line) {
  switch (option.id) {
    case OptionId::kHelp:
      line->help = true;
      break;
    case OptionId::kVersion:
      line->version = true;
      break;
    case OptionId::kDirectory:
      line->directory = std::move(value);
      break;
    case OptionId::kAddCounters:
      line->add_counters = true;
      break;
    case OptionId::kDryRun:
      line->dry_run = true;
      break;
    case OptionId::kQuiet:
      line->quiet = true;
      break;
    case OptionId::kVerbose:
      line->verbose = true;
      break;
    case OptionId::kCheck:
      line->check = true;
      break;
  }
}

// The option that `name` (after "--", before any "=") stands for: its full name, or the start
// of exactly one. Sets line->usage_error when there is none or more than one.
const Option* FindLong(std::string_view name, CommandLine* line) {
  const Option* found = nullptr;
  std::string candidates;
  for (const Option& option : kOptions) {
    std::string_view long_name = option.long_name;
    if (long_name == name) return &option;
    if (name.empty() || !long_name.starts_with(name)) continue;
    found = candidates.empty() ? &option : nullptr;
    candidates += std::string(candidates.empty() ? "" : ", ") + "--" + option.long_name;
  }
  if (found == nullptr && candidates.empty()) {
    line->usage_error = "unknown option '--" + std::string(name) + "'";
  } else if (found == nullptr) {
    line->usage_error = "ambiguous option '--" + std::string(name) + "' (" + candidates + ")";
  }
  return found;
}

// Reads the long option args[*next] and, for --directory without "=", the directory after it.
void ReadLong(const std::vector<std::string>& args, size_t* next, CommandLine* line) {
  std::string_view arg = std::string_view(args[*next]).substr(2);
  const size_t equals = arg.find('=');
  const Option* option = FindLong(arg.substr(0, equals), line);
  if (option == nullptr) return;
  const std::string full = std::string("option '--") + option->long_name + "'";
  if (!option->takes_directory) {
    if (equals != std::string_view::npos) line->usage_error = full + " takes no value";
    if (equals == std::string_view::npos) Apply(*option, "", line);
    return;
  }
  if (equals != std::string_view::npos)
    return Apply(*option, std::string(arg.substr(equals + 1)), line);
  if (*next + 1 == args.size()) {
    line->usage_error = full + " needs a directory";
    return;
  }
  Apply(*option, args[++*next], line);
}

// Reads the bundle of short options args[*next] and the directory of a -C that ends it. A
// bundle with a letter that is no option is refused whole: a mistyped -n must never run for
// real.
void ReadShort(const std::vector<std::string>& args, size_t* next, CommandLine* line) {
  std::string_view arg = args[*next];
  if (char unknown = UnknownLetter(arg)) {
    const std::string letter = unknown == '-' ? "" : std::string(1, unknown);
    line->usage_error = "unknown option '-" + letter + "'";
    if (arg.size() > 2) line->usage_error += " in '" + std::string(arg) + "'";
    return;
  }
  for (size_t i = 1; i < arg.size(); ++i) {
    const Option& option = *ByLetter(arg[i]);
    if (!option.takes_directory) {
      Apply(option, "", line);
      if (line->help || line->version) return;
      continue;
    }
    if (i + 1 < arg.size()) return Apply(option, std::string(arg.substr(i + 1)), line);
    if (*next + 1 == args.size()) {
      line->usage_error = std::string("option '-") + option.letter + "' needs a directory";
      return;
    }
    return Apply(option, args[++*next], line);
  }
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (arg == "--") {
      ++next;
      break;
    }
    if (arg.starts_with("--")) {
      ReadLong(args, &next, &line);
    } else if (arg.starts_with("-")) {
      ReadShort(args, &next, &line);
    } else {
      line.arguments.push_back(arg);
    }
    // Help and version end the command line, as a wrong option does.
    if (line.help || line.version || !line.usage_error.empty()) return line;
  }
  line.arguments.insert(line.arguments.end(), args.begin() + static_cast<std::ptrdiff_t>(next),
                        args.end());
  // Options that ask for opposite things: whichever won, the other would be dropped unseen.
  const struct {
    bool CommandLine::*first;
    bool CommandLine::*second;
    const char* names;
  } kExclusive[] = {
      {&CommandLine::check, &CommandLine::add_counters, "'--check' and '--add-counters'"},
      {&CommandLine::check, &CommandLine::verbose, "'--check' and '--verbose'"},
      {&CommandLine::verbose, &CommandLine::quiet, "'--verbose' and '--quiet'"},
  };
  for (const auto& options : kExclusive) {
    if (line.*options.first && line.*options.second) {
      line.usage_error = std::string("options ") + options.names + " exclude each other";
      break;
    }
  }
  return line;
}

const std::vector<std::string>& OptionLines() {
  static const std::vector<std::string> kLines = {
      "Usage: frqtally [OPTION]... [/? | ?]",
      "Counts the file requests that the T-Mail log shows as sent into FILES.BBS.",
      "",
      "  -C, --directory=DIR  work in the node directory DIR, as if started there",
      "  -n, --dry-run        run, but change no file: show what a run would change",
      "  -q, --quiet          show nothing on the standard output but failures",
      "  -v, --verbose        show each counter field the run changed",
      "      --check          check FRQTALLY.CTL, its lists and paths; change nothing",
      "      --add-counters   give ZEROCLICHE to listed files without a counter field",
      "  -h, --help           show this help and end",
      "  -V, --version        show the version and end",
      "",
      "Exit codes: 0 done, 1 done but lists kept counts for the next run,",
      "2 to 5 see FRQTALLY.CTL, 64 wrong option, 66 no DIR,",
      "78 --check found a problem, 254 run-time error, 255 broken off.",
      "The manual: man frqtally",
  };
  return kLines;
}

}  // namespace frq
