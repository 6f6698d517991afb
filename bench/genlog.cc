// genlog.cc: frqtally_genlog, a standalone generator of a synthetic FidoNet node directory for the
// benchmarks and tests of frqtally. It writes a mailer log of a chosen size (sessions with
// handshakes, file requests, transfers with and without "OK:", session end marks and modem
// statistics blocks), the control file FRQTALLY.CTL, the directory list DIRS.LST with its file
// areas and their FILES.BBS lists, and the event info file LOGEVENT.DAT. Everything it writes
// follows from the options and the seed alone, so two runs with the same command line give the
// same bytes.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHelp =
    "frqtally_genlog: writes a synthetic node directory for frqtally benchmarks and tests.\n"
    "\n"
    "Usage:\n"
    "  frqtally_genlog --out DIR --log-size BYTES [--seed N] [--dirs N] [--files-per-dir N]\n"
    "                  [--bbs-lines N] [--new-tail BYTES] [--no-eventinfo]\n"
    "\n"
    "Options (sizes take an optional K, M or G suffix for KiB, MiB or GiB):\n"
    "  --out DIR          directory to write into; created if missing. Run frqtally in it.\n"
    "  --log-size BYTES   size of T-MAIL.LOG; the log ends at the first line end at or past it.\n"
    "  --seed N           seed of the pseudo-random choices (default 1); same seed, same bytes.\n"
    "  --dirs N           number of file areas AREA1 .. AREAn listed in DIRS.LST (default 2).\n"
    "  --files-per-dir N  real (small) files made for the first N entries of each FILES.BBS,\n"
    "                     which the wildcard requests of the log match (default 40).\n"
    "  --bbs-lines N      lines of each FILES.BBS: a header, entries with counters such as\n"
    "                     [003], and description continuation lines (default 300).\n"
    "  --new-tail BYTES   LOGEVENT.DAT holds the keys of the last event line before the final\n"
    "                     BYTES of the log, so that only this tail is new to a run. Without it,\n"
    "                     the keys of the log's last event line: a run finds no new event.\n"
    "  --no-eventinfo     write no LOGEVENT.DAT (a run then scans the whole log).\n"
    "  --help             show this text.\n"
    "\n"
    "Files written into DIR: T-MAIL.LOG, FRQTALLY.CTL, DIRS.LST, LOGEVENT.DAT and\n"
    "AREAn/FILES.BBS with the real files of each area. Log times run forward from 01/01 and\n"
    "stay within one year, so the date and time keys of the log never go back.\n"
    "Files of an earlier output that a run does not write again (FILES.BAK, FRQTALLY.LOG, real\n"
    "files of a larger --files-per-dir) are left as they are: use an empty DIR for a clean node.\n"
    "A summary line (lines, bytes, sessions, requests) is printed at the end.\n";

// Every text file of a node directory is a DOS text file.
constexpr std::string_view kCrLf = "\r\n";

// The mark that opens the third word of a session end line.
constexpr char kSessionEndMark = '\xFE';

// The average line length the log aims at, CR LF included; it sets the pace of the log's clock.
constexpr double kBytesPerLine = 55.0;

// A log line never grows beyond this, so one check of the buffer per line suffices.
constexpr std::size_t kMaxLine = 512;

constexpr std::int64_t kMsPerDay = 86'400'000;
// The log's clock aims to end on 31/12 at midnight and never passes 31/12 23:59:59, so the date
// key never turns back at a year's end.
constexpr std::int64_t kTargetEndMs = 364 * kMsPerDay;
constexpr std::int64_t kLastMs = 365 * kMsPerDay - 1000;

constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

struct Options {
  std::string out;
  std::uint64_t log_size = 0;
  bool log_size_given = false;
  std::uint64_t seed = 1;
  int dirs = 2;
  int files_per_dir = 40;
  int bbs_lines = 300;
  std::uint64_t new_tail = 0;
  bool no_eventinfo = false;
};

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "frqtally_genlog: %s\n", message.c_str());
  std::exit(1);
}

// Parses a size with an optional binary suffix; false for anything else.
bool ParseSize(std::string_view text, std::uint64_t* value) {
  if (text.empty()) return false;
  std::uint64_t scale = 1;
  const char last = text.back();
  if (last == 'K' || last == 'k') scale = 1ULL << 10;
  if (last == 'M' || last == 'm') scale = 1ULL << 20;
  if (last == 'G' || last == 'g') scale = 1ULL << 30;
  if (scale != 1) text.remove_suffix(1);
  if (text.empty()) return false;
  std::uint64_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    if (number > (UINT64_MAX - 9) / 10) return false;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (number > UINT64_MAX / scale) return false;
  *value = number * scale;
  return true;
}

int ParseCount(std::string_view option, std::string_view text, int limit) {
  std::uint64_t value = 0;
  if (!ParseSize(text, &value) || value > static_cast<std::uint64_t>(limit)) {
    Fail("bad value for " + std::string(option) + ": " + std::string(text));
  }
  return static_cast<int>(value);
}

Options ParseArgs(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fwrite(kHelp.data(), 1, kHelp.size(), stdout);
      std::exit(0);
    }
    if (arg == "--no-eventinfo") {
      options.no_eventinfo = true;
      continue;
    }
    std::string_view value;
    const std::size_t eq = arg.find('=');
    if (eq != std::string_view::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      Fail("missing value for " + std::string(arg) + " (see --help)");
    }
    if (arg == "--out") {
      options.out = std::string(value);
    } else if (arg == "--log-size") {
      if (!ParseSize(value, &options.log_size))
        Fail("bad value for --log-size: " + std::string(value));
      options.log_size_given = true;
    } else if (arg == "--seed") {
      if (!ParseSize(value, &options.seed)) Fail("bad value for --seed: " + std::string(value));
    } else if (arg == "--dirs") {
      options.dirs = ParseCount(arg, value, 999);
    } else if (arg == "--files-per-dir") {
      options.files_per_dir = ParseCount(arg, value, 1'000'000);
    } else if (arg == "--bbs-lines") {
      options.bbs_lines = ParseCount(arg, value, 100'000'000);
    } else if (arg == "--new-tail") {
      if (!ParseSize(value, &options.new_tail))
        Fail("bad value for --new-tail: " + std::string(value));
    } else {
      Fail("unknown option " + std::string(arg) + " (see --help)");
    }
  }
  if (options.out.empty() || !options.log_size_given)
    Fail("--out and --log-size are required (see --help)");
  if (options.no_eventinfo && options.new_tail > 0)
    Fail("--new-tail and --no-eventinfo exclude each other");
  return options;
}

// xoshiro256** seeded through splitmix64: fast, and the same sequence on every platform, which
// the standard library's distributions do not promise.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) {
    for (auto& word : state_) {
      seed += 0x9E3779B97F4A7C15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
      word = z ^ (z >> 31);
    }
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // A number in [0, n) for n below 2^32.
  std::uint32_t Below(std::uint32_t n) {
    return static_cast<std::uint32_t>(((Next() >> 32) * n) >> 32);
  }

  int Range(int low, int high) {
    return low + static_cast<int>(Below(static_cast<std::uint32_t>(high - low + 1)));
  }

  // True with a chance of percent in a hundred.
  bool Chance(std::uint32_t percent) { return Below(100) < percent; }

  template <std::size_t N>
  std::string_view Pick(const std::string_view (&items)[N]) {
    return items[Below(N)];
  }

  // A uniform fraction in [0, 1).
  double Fraction() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

  std::uint64_t state_[4];
};

// Writes `value` in decimal at `out`, without leading zeros; returns the end of what it wrote.
char* WriteDecimal(char* out, std::uint64_t value) {
  char digits[20];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// A file written through one fixed buffer: no allocation per line, one write call per megabyte.
class OutFile {
 public:
  static constexpr std::size_t kCapacity = 1 << 20;

  explicit OutFile(const fs::path& path) : path_(path), buffer_(new char[kCapacity]) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) Fail("cannot create " + path.string());
    end_ = buffer_.get();
  }
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  ~OutFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

  // Makes room for one more line of up to kMaxLine bytes.
  void Reserve() {
    if (static_cast<std::size_t>(end_ - buffer_.get()) + kMaxLine > kCapacity) Flush();
  }

  void Flush() {
    const std::size_t size = static_cast<std::size_t>(end_ - buffer_.get());
    if (size > 0 && std::fwrite(buffer_.get(), 1, size, file_) != size) {
      Fail("cannot write " + path_.string());
    }
    end_ = buffer_.get();
  }

  void Close() {
    Flush();
    if (std::fclose(file_) != 0) Fail("cannot write " + path_.string());
    file_ = nullptr;
  }

  char* end() { return end_; }
  void set_end(char* end) { end_ = end; }

  void Str(std::string_view text) {
    std::memcpy(end_, text.data(), text.size());
    end_ += text.size();
  }
  void Char(char c) { *end_++ = c; }
  void Blanks(int count) {
    for (int i = 0; i < count; ++i) *end_++ = ' ';
  }
  void Number(std::uint64_t value) { end_ = WriteDecimal(end_, value); }
  // A number filled with zeros on the left to the given width.
  void Padded(std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      end_[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    end_ += width;
  }
  void Hex8(std::uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = 7; i >= 0; --i) {
      end_[i] = kDigits[value & 15];
      value >>= 4;
    }
    end_ += 8;
  }
  void EndLine() { Str(kCrLf); }

  // Writes a whole small text; for the node files, whose lines are short.
  void Line(std::string_view text) {
    Reserve();
    Str(text);
    EndLine();
  }

 private:
  fs::path path_;
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_ = nullptr;
  char* end_ = nullptr;
};

// A file name of a FILES.BBS entry or of a request, held without allocation.
struct Name {
  char text[64];
  int size = 0;

  std::string_view view() const { return {text, static_cast<std::size_t>(size)}; }
  void Add(std::string_view part) {
    std::memcpy(text + size, part.data(), part.size());
    size += static_cast<int>(part.size());
  }
  void AddChar(char c) { text[size++] = c; }
  void AddNumber(std::uint64_t value) {
    size = static_cast<int>(WriteDecimal(text + size, value) - text);
  }
};

// Entry k of area a is named prefix, number and extension; the numbers differ between areas, so a
// name stands in one area only, while a wildcard over a prefix matches in every area.
constexpr std::string_view kPrefixes[16] = {"UTIL", "NODE", "GAME", "TOOL", "EDIT", "FONT",
                                            "DRVR", "TEXT", "MUSI", "PICS", "AVIR", "COMM",
                                            "DISK", "MAIL", "DOOR", "LANG"};
constexpr std::string_view kExtensions[6] = {"ZIP", "ARJ", "RAR", "LZH", "ZIP", "EXE"};

struct EntryParts {
  std::string_view prefix;
  std::uint64_t number;
  std::string_view extension;
};

EntryParts EntryOf(int area, int entry, int areas) {
  const int prefix = entry % 16;
  const std::uint64_t number =
      static_cast<std::uint64_t>(entry / 16) * static_cast<std::uint64_t>(areas) +
      static_cast<std::uint64_t>(area) + 1;
  return {kPrefixes[prefix], number,
          kExtensions[(number + static_cast<std::uint64_t>(prefix)) % 6]};
}

Name EntryName(int area, int entry, int areas) {
  const EntryParts parts = EntryOf(area, entry, areas);
  Name name;
  name.Add(parts.prefix);
  name.AddNumber(parts.number);
  name.AddChar('.');
  name.Add(parts.extension);
  return name;
}

constexpr std::string_view kWords[] = {
    "disk",    "utility", "for",      "DOS",      "fast",    "archiver", "nodelist", "weekly",
    "update",  "editor",  "text",     "with",     "macros",  "game",     "arcade",   "shareware",
    "version", "fixes",   "new",      "release",  "tools",   "network",  "mail",     "tosser",
    "door",    "BBS",     "font",     "Cyrillic", "driver",  "modem",    "sound",    "card",
    "virus",   "scanner", "database", "and",      "the",     "small",    "full",     "source",
    "pascal",  "library", "manual",   "russian",  "english", "docs",     "included", "freeware",
    "packer",  "viewer",  "pictures", "music",    "player",  "terminal", "program",  "of",
    "fidonet", "point",   "setup",    "memory",   "manager", "backup",   "restore",  "files"};

void Words(OutFile& out, Rng& rng, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.Char(' ');
    out.Str(rng.Pick(kWords));
  }
}

constexpr std::string_view kAreaTitles[] = {
    "Utilities and tools", "Nodelists and diffs", "Games",      "Editors and text tools",
    "Fonts and drivers",   "Music and pictures",  "Anti-virus", "Communication software",
    "BBS doors",           "Programming"};

// Writes AREAn/FILES.BBS with the given number of lines and returns the number of file entries.
int WriteFilesBbs(const fs::path& path, int area, const Options& options, Rng& rng) {
  OutFile out(path);
  int lines_left = options.bbs_lines;
  int entries = 0;
  if (lines_left > 0) {
    out.Reserve();
    out.Str("> AREA");
    out.Number(static_cast<std::uint64_t>(area) + 1);
    out.Str(": ");
    out.Str(kAreaTitles[area % 10]);
    out.Str(", the counter after each name tells its downloads");
    out.EndLine();
    --lines_left;
  }
  while (lines_left > 0) {
    out.Reserve();
    const Name name = EntryName(area, entries, options.dirs);
    ++entries;
    out.Str(name.view());
    out.Blanks(name.size < 13 ? 13 - name.size : 1);
    // A few entries carry no counter field; their lines must come through a run unchanged.
    if (!rng.Chance(5)) {
      out.Char('[');
      out.Padded(rng.Below(rng.Chance(80) ? 100 : 1000), 3);
      out.Str("] ");
    }
    Words(out, rng, rng.Range(3, 8));
    out.EndLine();
    --lines_left;
    if (lines_left > 0 && rng.Chance(25)) {
      int more = rng.Range(1, 2);
      while (more-- > 0 && lines_left > 0) {
        out.Reserve();
        out.Blanks(19);
        Words(out, rng, rng.Range(3, 8));
        out.EndLine();
        --lines_left;
      }
    }
  }
  out.Close();
  return entries;
}

void WriteRealFiles(const fs::path& dir, int area, int count, const Options& options) {
  // Fixed last-written times keep the tree the same from run to run and give the magic names of
  // the newest, oldest, smallest and biggest file something to choose between.
  const auto base = std::chrono::sys_days{std::chrono::year{1997} / 3 / 1};
  for (int entry = 0; entry < count; ++entry) {
    const Name name = EntryName(area, entry, options.dirs);
    const fs::path path = dir / std::string(name.view());
    OutFile out(path);
    const int size = (entry * 37 + area * 11) % 200;
    out.Reserve();
    for (int i = 0; i < size; ++i) out.Char(static_cast<char>('A' + (i + entry) % 26));
    out.Close();
    const std::chrono::sys_seconds written = base + std::chrono::hours(entry * 7 + area * 3);
    std::error_code error;
    fs::last_write_time(path, std::chrono::file_clock::from_sys(written), error);
    if (error) Fail("cannot set the time of " + path.string());
  }
}

// The file areas as the log generator sees them: how many entries each FILES.BBS lists and how
// many of them exist as real files.
struct Area {
  int entries = 0;
  int real_files = 0;
};

// The keys of one event line and where the line ends in the log.
struct EventMark {
  std::uint64_t end = 0;
  int date_key = 0;
  int time_key = 0;
};

bool Later(const EventMark& a, const EventMark& b) {
  return a.date_key > b.date_key || (a.date_key == b.date_key && a.time_key > b.time_key);
}

// Kinds of log lines, for the statistics and for the event info file. Every dated line is an
// event line to the fresh-event search, except the head of a modem statistics block, which the
// search passes over with its block.
enum class Kind { kEvent, kRequest, kSessionStart, kFreqedSend, kStatsHead, kUndated };

constexpr std::string_view kSystemWords1[] = {"Polar", "Night", "Red",     "Blue",    "Old",
                                              "Quiet", "North", "Digital", "Silver",  "Amber",
                                              "Lost",  "Warm",  "Iron",    "Crystal", "Grey"};
constexpr std::string_view kSystemWords2[] = {"Station", "Harbour", "Point",  "Line",
                                              "Board",   "Tower",   "Bridge", "Garden"};
constexpr std::string_view kFirstNames[] = {"Ivan",   "Sergey", "Alexey", "Dmitry",  "Oleg",
                                            "Andrey", "Pavel",  "Igor",   "Mikhail", "Yuri",
                                            "Peter",  "John",   "Klaus",  "Marek",   "Vladimir"};
constexpr std::string_view kLastNames[] = {"Petrov",  "Ivanov",  "Sidorov", "Smirnov", "Kuznetsov",
                                           "Popov",   "Sokolov", "Orlov",   "Volkov",  "Morozov",
                                           "Novikov", "Fedorov", "Schmidt", "Nowak",   "Lebedev"};
constexpr std::string_view kCities[] = {
    "Moscow, Russia", "St.Petersburg, Russia", "Novosibirsk, Russia", "Kiev, Ukraine",
    "Minsk, Belarus", "Riga, Latvia",          "Tallinn, Estonia",    "Kharkov, Ukraine",
    "Samara, Russia", "Perm, Russia",          "Berlin, Germany",     "Warsaw, Poland",
    "Tomsk, Russia",  "Odessa, Ukraine",       "Vilnius, Lithuania"};
constexpr std::string_view kModulations[] = {"/ARQ/V34/LAPM/V42BIS", "/ARQ/V32/LAPM/V42BIS",
                                             "/ARQ/VFC/LAPM/V42BIS", "/ARQ/V34/MNP5",
                                             "/ARQ/HST/V42BIS",      "/ARQ/V32B/LAPM"};
constexpr int kSpeeds[] = {2400,  9600,  14400, 16800, 19200, 21600,
                           24000, 26400, 28800, 31200, 33600};
constexpr std::string_view kIdleTexts[] = {
    "Waiting for a call, next event \"Mail hour\" at 04:00",
    "Rescanning outbound: 3 netmail, 1 file attach, 0 requests",
    "Rescanning outbound, nothing to send to anybody",
    "Modem initialised: ATZ, AT&C1&D2S0=0, answer OK",
    "RING",
    "Event 2 started: mail only, no file requests served",
    "Packing netmail for 2 systems, 3 messages, 4096 bytes",
    "Waiting for a call, outbound holds 2 mail packets"};
constexpr std::string_view kFailedDials[] = {"BUSY", "NO CARRIER", "NO DIAL TONE", "NO ANSWER"};
// Requests for names that no file area lists: magic names the node does not know, and old files.
constexpr std::string_view kMissingNames[] = {"FILES",    "NODELIST", "ALLFILES", "NEWFILES",
                                              "ABOUT",    "WHATSNEW", "LIST.ZIP", "DN.LST",
                                              "NEWS.TXT", "INFO.TXT"};
constexpr std::string_view kMissingPrefixes[] = {"OLDF", "BETA", "SRCS", "MISC", "ARCH"};
constexpr std::string_view kFailures[] = {"aborted", "skipped", "error: carrier lost",
                                          "aborted by remote", "refused"};

// Writes the mailer log line by line. Each line starts with the date and time of the log's clock,
// which only moves forward; once the log has reached its size, the lines that the session in hand
// still writes are dropped, so the log ends at a line end.
class LogWriter {
 public:
  LogWriter(const fs::path& path, const Options& options, const std::vector<Area>& areas)
      : out_(path), options_(options), areas_(areas), rng_(options.seed ^ 0x6C6F67ULL) {
    for (const Area& area : areas_) {
      if (area.entries > 0) ++areas_with_entries_;
      if (area.real_files > 0) ++areas_with_files_;
    }
    now_ms_ = rng_.Below(3'600'000);
    start_ms_ = now_ms_;
    // Within a session lines follow each other by seconds, less in a log too big for that.
    const double ms_per_line = static_cast<double>(kTargetEndMs) * kBytesPerLine /
                               static_cast<double>(std::max<std::uint64_t>(options.log_size, 1));
    step_ms_ = static_cast<std::uint32_t>(std::min(2400.0, ms_per_line * 0.4));
    full_ = options.log_size == 0;
    tail_limit_ = options.new_tail > options.log_size ? 0 : options.log_size - options.new_tail;
  }

  void Run() {
    while (!full_) {
      const int idle = rng_.Below(4);
      for (int i = 0; i < idle; ++i) IdleLine();
      FidoAddress address;
      if (rng_.Chance(15)) {
        if (!Dial(&address)) continue;
      } else {
        address = NewAddress(rng_.Chance(30));
        Begin(Gap());
        out_.Str(rng_.Chance(40) ? "Incoming call" : "Incoming call, answered on ring 2");
        End(Kind::kEvent);
      }
      Session(address);
    }
    out_.Close();
  }

  std::uint64_t lines() const { return lines_; }
  std::uint64_t bytes() const { return bytes_; }
  std::uint64_t sessions() const { return sessions_; }
  std::uint64_t requests() const { return requests_; }
  std::uint64_t freqed_sends() const { return freqed_sends_; }
  std::uint64_t stats_blocks() const { return stats_blocks_; }

  // The keys that make the whole log old, or, with a tail, only the tail new; false when the log
  // holds no event line to take them from.
  bool EventInfo(EventMark* mark) const {
    if (options_.new_tail == 0) {
      *mark = last_event_;
      return lines_ > 0 && last_event_.end > 0;
    }
    if (options_.new_tail >= bytes_) return false;
    const std::uint64_t tail_start = bytes_ - options_.new_tail;
    // The last recorded event line that ends before the tail, moved back past lines of the same
    // second, so that the first event line after it is later and a run takes all of the tail.
    int found = -1;
    for (int i = 0; i < marks_count_; ++i) {
      const EventMark& m = marks_[MarkIndex(i)];
      if (m.end > tail_start) break;
      found = i;
    }
    if (found < 0) return false;
    while (found > 0 && found + 1 < marks_count_ &&
           !Later(marks_[MarkIndex(found + 1)], marks_[MarkIndex(found)])) {
      --found;
    }
    *mark = marks_[MarkIndex(found)];
    return true;
  }

 private:
  static constexpr int kMarks = 512;

  // Advances the clock and starts a line with its date and time.
  void Begin(std::int64_t step_ms) {
    now_ms_ += step_ms;
    if (now_ms_ > kLastMs) now_ms_ = kLastMs;
    out_.Reserve();
    line_start_ = out_.end();
    const std::int64_t second = now_ms_ / 1000;
    if (second != prefix_second_) SetPrefix(second);
    out_.Str(std::string_view(prefix_, 15));
  }

  // Starts a line of a modem statistics block, which carries no date and time.
  void BeginUndated() {
    out_.Reserve();
    line_start_ = out_.end();
  }

  void End(Kind kind) {
    if (full_) {
      out_.set_end(line_start_);
      return;
    }
    out_.EndLine();
    bytes_ += static_cast<std::uint64_t>(out_.end() - line_start_);
    ++lines_;
    switch (kind) {
      case Kind::kRequest:
        ++requests_;
        break;
      case Kind::kSessionStart:
        ++sessions_;
        break;
      case Kind::kFreqedSend:
        ++freqed_sends_;
        break;
      case Kind::kStatsHead:
        ++stats_blocks_;
        break;
      default:
        break;
    }
    if (kind != Kind::kUndated && kind != Kind::kStatsHead) {
      last_event_ = {bytes_, prefix_date_key_, prefix_time_key_};
      Mark();
    }
    if (bytes_ >= options_.log_size) full_ = true;
  }

  // Keeps the last event lines around the start of the tail, for the event info file.
  void Mark() {
    if (options_.new_tail == 0 || marks_closed_) return;
    marks_[MarkIndex(marks_count_ < kMarks ? marks_count_ : kMarks)] = last_event_;
    if (marks_count_ < kMarks) {
      ++marks_count_;
    } else {
      marks_first_ = (marks_first_ + 1) % kMarks;
    }
    // The log ends within one line past its size; one mark beyond that reach is enough.
    if (bytes_ > tail_limit_ + kMaxLine) marks_closed_ = true;
  }

  int MarkIndex(int i) const { return (marks_first_ + i) % kMarks; }

  void SetPrefix(std::int64_t second) {
    prefix_second_ = second;
    int day = static_cast<int>(second / 86400);
    const int in_day = static_cast<int>(second % 86400);
    int month = 0;
    while (month < 11 && day >= kMonthDays[month]) day -= kMonthDays[month++];
    const int hh = in_day / 3600;
    const int mm = in_day / 60 % 60;
    const int ss = in_day % 60;
    const int fields[5] = {day + 1, month + 1, hh, mm, ss};
    static constexpr int kAt[5] = {0, 3, 6, 9, 12};
    std::memcpy(prefix_, "DD/MM HH:MM:SS ", 15);
    for (int i = 0; i < 5; ++i) {
      prefix_[kAt[i]] = static_cast<char>('0' + fields[i] / 10);
      prefix_[kAt[i] + 1] = static_cast<char>('0' + fields[i] % 10);
    }
    prefix_date_key_ = (month + 1) * 100 + day + 1;
    prefix_time_key_ = hh * 10000 + mm * 100 + ss;
  }

  // The clock keeps to a schedule that spreads the log's bytes evenly over the year, so that a
  // log of any size ends near the year's end without turning its date back: the pause before a
  // call makes up for what the lines since the last pause fell behind the schedule.
  std::int64_t Gap() {
    const double done = static_cast<double>(bytes_) / static_cast<double>(options_.log_size);
    const std::int64_t due =
        start_ms_ + static_cast<std::int64_t>(static_cast<double>(kTargetEndMs - start_ms_) * done);
    if (due <= now_ms_) return rng_.Below(4 * step_ms_ + 1);
    return static_cast<std::int64_t>(static_cast<double>(due - now_ms_) * (0.5 + rng_.Fraction()));
  }

  // A step between lines of one session.
  std::int64_t Step() { return rng_.Below(2 * step_ms_ + 1); }

  void IdleLine() {
    Begin(Gap());
    out_.Str(rng_.Pick(kIdleTexts));
    End(Kind::kEvent);
  }

  // A FidoNet address of the remote system, kept for the lines of one session.
  struct FidoAddress {
    std::uint32_t net = 0;
    std::uint32_t node = 0;
    std::uint32_t point = 0;
  };

  FidoAddress NewAddress(bool point) {
    return {5000 + rng_.Below(100), 1 + rng_.Below(999), point ? 1 + rng_.Below(99) : 0};
  }

  void Address(const FidoAddress& address) {
    out_.Str("2:");
    out_.Number(address.net);
    out_.Char('/');
    out_.Number(address.node);
    if (address.point != 0) {
      out_.Char('.');
      out_.Number(address.point);
    }
  }

  void SystemName() {
    out_.Str(rng_.Pick(kSystemWords1));
    out_.Char(' ');
    out_.Str(rng_.Pick(kSystemWords2));
    out_.Str(rng_.Chance(50) ? " BBS" : " Node");
  }

  void Duration(std::int64_t ms) {
    const std::int64_t seconds = ms / 1000;
    out_.Padded(static_cast<std::uint64_t>(seconds / 3600 % 100), 2);
    out_.Char(':');
    out_.Padded(static_cast<std::uint64_t>(seconds / 60 % 60), 2);
    out_.Char(':');
    out_.Padded(static_cast<std::uint64_t>(seconds % 60), 2);
  }

  // An outgoing call: true when it connects and a session follows.
  bool Dial(FidoAddress* address) {
    *address = NewAddress(false);
    Begin(Gap());
    out_.Str("Calling ");
    Address(*address);
    out_.Str(" (");
    SystemName();
    out_.Str("), try ");
    out_.Number(rng_.Range(1, 5));
    End(Kind::kEvent);
    Begin(Step());
    out_.Str("Dialing 8-0");
    out_.Padded(rng_.Below(100), 2);
    out_.Char('-');
    out_.Padded(rng_.Below(10'000'000), 7);
    out_.Str(" with ATDP");
    End(Kind::kEvent);
    if (rng_.Chance(40)) {
      Begin(Step() * 8);
      out_.Str(rng_.Pick(kFailedDials));
      End(Kind::kEvent);
      return false;
    }
    return true;
  }

  void Session(FidoAddress address) {
    const int speed = kSpeeds[rng_.Below(sizeof(kSpeeds) / sizeof(kSpeeds[0]))];
    Begin(Step() + step_ms_);
    session_start_ms_ = now_ms_;
    out_.Str("Connect ");
    out_.Number(static_cast<std::uint64_t>(speed));
    out_.Str(rng_.Pick(kModulations));
    End(Kind::kSessionStart);
    Begin(Step());
    out_.Str("Remote: ");
    Address(address);
    out_.Str(", EMSI handshake in ");
    out_.Number(rng_.Range(1, 9));
    out_.Str(" s");
    End(Kind::kEvent);
    Begin(0);
    out_.Str("Address ");
    Address(address);
    out_.Str("@fidonet");
    if (address.point == 0 && rng_.Chance(40)) {
      out_.Str(" 2:");
      out_.Number(address.net);
      out_.Str("/0@fidonet");
    }
    End(Kind::kEvent);
    Begin(0);
    out_.Str("System: ");
    SystemName();
    out_.Str(rng_.Chance(50) ? ", open 24 hours" : ", ZMH only");
    End(Kind::kEvent);
    Begin(0);
    out_.Str("Sysop: ");
    out_.Str(rng_.Pick(kFirstNames));
    out_.Char(' ');
    out_.Str(rng_.Pick(kLastNames));
    out_.Str(", phone 7-0");
    out_.Padded(rng_.Below(100), 2);
    out_.Char('-');
    out_.Padded(rng_.Below(10'000'000), 7);
    End(Kind::kEvent);
    Begin(0);
    out_.Str("Location: ");
    out_.Str(rng_.Pick(kCities));
    End(Kind::kEvent);
    if (rng_.Chance(50)) {
      Begin(0);
      out_.Str("Flags: CM,XA,V34,V42B,ZYX,MO, baud ");
      out_.Number(static_cast<std::uint64_t>(speed));
      End(Kind::kEvent);
    }
    Begin(Step());
    out_.Str(rng_.Chance(60) ? "Password protected EMSI session, ZedZap/Janus"
                             : "Unprotected EMSI session, ZedZap/Janus");
    End(Kind::kEvent);
    Begin(0);
    out_.Str("Traffic prognosis: mail ");
    out_.Number(rng_.Below(90'000));
    out_.Str(" bytes, files ");
    out_.Number(rng_.Below(3'000'000));
    out_.Str(" bytes");
    End(Kind::kEvent);

    if (rng_.Chance(28)) {
      FreqPart(speed);
    } else {
      MailPart(speed);
    }

    Begin(Step());
    out_.Str("Session time ");
    Duration(now_ms_ - session_start_ms_);
    out_.Str(", sent ");
    out_.Number(rng_.Below(2'000'000));
    out_.Str(" bytes, received ");
    out_.Number(rng_.Below(200'000));
    out_.Str(" bytes");
    End(Kind::kEvent);
    Begin(Step());
    out_.Char(kSessionEndMark);
    out_.Str(" End of call with ");
    Address(address);
    End(Kind::kEvent);
    if (rng_.Chance(4)) ModemStatistics(speed);
  }

  // A transfer line: tag, name, size and result; the name given or a mail packet.
  void Transfer(bool send, bool janus, std::string_view name, bool ok, int speed, Kind kind) {
    Begin(Step() + step_ms_);
    out_.Char(janus ? 'J' : 'Z');
    out_.Char(send ? 'S' : 'R');
    out_.Char(' ');
    int size = 0;
    if (name.empty()) {
      out_.Hex8(static_cast<std::uint32_t>(rng_.Next()));
      out_.Str(rng_.Chance(70) ? ".PKT" : ".MO0");
      size = rng_.Range(100, 60'000);
    } else {
      out_.Str(name);
      size = rng_.Range(1'000, 900'000);
    }
    out_.Char(' ');
    out_.Number(static_cast<std::uint64_t>(size));
    out_.Char(' ');
    if (ok) {
      const int cps =
          speed / 10 - static_cast<int>(rng_.Below(static_cast<std::uint32_t>(speed / 40 + 1)));
      out_.Str("OK: ");
      out_.Number(static_cast<std::uint64_t>(cps));
      out_.Str(" cps, ");
      out_.Number(static_cast<std::uint64_t>(size / cps));
      out_.Str(" s");
    } else {
      out_.Str(rng_.Pick(kFailures));
      kind = Kind::kEvent;
    }
    End(kind);
  }

  void MailPart(int speed) {
    const bool janus = rng_.Chance(20);
    int packets = rng_.Range(0, 3);
    while (packets-- > 0) Transfer(true, janus, {}, !rng_.Chance(5), speed, Kind::kEvent);
    int received = rng_.Range(0, 2);
    while (received-- > 0) Transfer(false, janus, {}, !rng_.Chance(5), speed, Kind::kEvent);
    // Files sent without a request (file attaches) are never counted.
    if (rng_.Chance(10) && areas_with_entries_ > 0) {
      const Name name = PlainRequest();
      Transfer(true, janus, name.view(), true, speed, Kind::kEvent);
    }
  }

  // An area that lists entries, or with real files; -1 when there is none.
  int PickArea(bool with_files) {
    const int wanted = with_files ? areas_with_files_ : areas_with_entries_;
    if (wanted == 0) return -1;
    int skip = static_cast<int>(rng_.Below(static_cast<std::uint32_t>(wanted)));
    for (int a = 0; a < static_cast<int>(areas_.size()); ++a) {
      const int count = with_files ? areas_[a].real_files : areas_[a].entries;
      if (count > 0 && skip-- == 0) return a;
    }
    return -1;
  }

  // A listed file; the first entries of a list are asked for far more often than the last.
  Name PlainRequest() {
    const int area = PickArea(false);
    const double u = rng_.Fraction();
    const int entry = static_cast<int>(u * u * u * areas_[area].entries);
    return EntryName(area, entry, options_.dirs);
  }

  // A real file and a mask that matches it.
  void WildcardRequest(Name* file, Name* mask) {
    const int area = PickArea(true);
    const int entry =
        static_cast<int>(rng_.Below(static_cast<std::uint32_t>(areas_[area].real_files)));
    *file = EntryName(area, entry, options_.dirs);
    const EntryParts parts = EntryOf(area, entry, options_.dirs);
    mask->size = 0;
    mask->Add(parts.prefix);
    switch (rng_.Below(4)) {
      case 0:
        mask->Add("*.");
        mask->Add(parts.extension);
        break;
      case 1:
        if (parts.number >= 10) mask->AddNumber(parts.number / 10);
        mask->Add("?.");
        mask->Add(parts.extension);
        break;
      case 2:
        mask->AddNumber(parts.number);
        mask->Add(".*");
        break;
      default:
        mask->Add("*.*");
        break;
    }
  }

  // Request names come in the case the remote system typed them.
  void MixCase(Name* name) {
    const std::uint32_t mode = rng_.Below(100);
    if (mode < 55) return;
    for (int i = 0; i < name->size; ++i) {
      char& c = name->text[i];
      const bool lower = mode < 80 || i > 0;
      if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }

  void RequestLine(const Name& name) {
    Begin(Step() / 4);
    out_.Str("Requesting ");
    out_.Str(name.view());
    End(Kind::kRequest);
  }

  void FreqPart(int speed) {
    constexpr int kMaxRequests = 8;
    Name sends[kMaxRequests];
    int count = 1;
    while (count < kMaxRequests && rng_.Chance(count < 3 ? 55 : 30)) ++count;
    int to_send = 0;
    for (int i = 0; i < count; ++i) {
      Name request;
      const std::uint32_t kind = rng_.Below(100);
      if (kind < 10 && areas_with_files_ > 0) {
        WildcardRequest(&sends[to_send++], &request);
      } else if (kind < 80 && areas_with_entries_ > 0) {
        request = PlainRequest();
        sends[to_send++] = request;
      } else {
        if (rng_.Chance(50)) {
          request.Add(rng_.Pick(kMissingNames));
        } else {
          request.Add(rng_.Pick(kMissingPrefixes));
          request.AddNumber(rng_.Range(1, 99));
          request.Add(".ZIP");
        }
      }
      MixCase(&request);
      RequestLine(request);
    }
    // Now and then a session ends before any transfer line; its requests then run on into the
    // request collection of the next session.
    if (rng_.Chance(3)) {
      Begin(Step());
      out_.Str("Nothing to send for the request");
      End(Kind::kEvent);
      return;
    }
    Begin(Step());
    out_.Str(rng_.Chance(50) ? "Sending requested files" : "Processing file requests");
    End(Kind::kEvent);
    const bool janus = rng_.Chance(20);
    if (rng_.Chance(40)) Transfer(true, janus, {}, true, speed, Kind::kEvent);
    for (int i = 0; i < to_send; ++i) {
      Name& name = sends[i];
      // The mailer mostly reports the name as on disk, now and then in small letters.
      if (rng_.Chance(10)) {
        for (int k = 0; k < name.size; ++k) {
          char& c = name.text[k];
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
      }
      const std::uint32_t result = rng_.Below(100);
      Transfer(true, janus, name.view(), result < 85, speed,
               result < 85 ? Kind::kFreqedSend : Kind::kEvent);
      if (result < 85 && rng_.Chance(3)) {
        Transfer(true, janus, name.view(), true, speed, Kind::kFreqedSend);
      }
    }
    // A second round of requests after the first transfers is neither collected nor counted.
    if (rng_.Chance(2) && areas_with_entries_ > 0) RequestLine(PlainRequest());
    if (rng_.Chance(50)) Transfer(false, janus, {}, true, speed, Kind::kEvent);
  }

  void ModemStatistics(int speed) {
    Begin(Step());
    out_.Str("Modem statistics:");
    End(Kind::kStatsHead);
    BeginUndated();
    out_.Str(" Tx rate ");
    out_.Number(static_cast<std::uint64_t>(speed));
    out_.Str(", Rx rate ");
    out_.Number(static_cast<std::uint64_t>(speed - 2400 * static_cast<int>(rng_.Below(2))));
    End(Kind::kUndated);
    BeginUndated();
    out_.Str("Carrier loss 0, retrains ");
    out_.Number(rng_.Below(4));
    out_.Str(", renegotiations ");
    out_.Number(rng_.Below(3));
    End(Kind::kUndated);
    if (rng_.Chance(70)) {
      BeginUndated();
      out_.Str("   Line quality ");
      out_.Padded(rng_.Below(60), 3);
      out_.Str(", Rx level ");
      out_.Padded(rng_.Range(10, 40), 3);
      End(Kind::kUndated);
    }
    if (rng_.Chance(50)) {
      BeginUndated();
      out_.Str("   Blocks sent ");
      out_.Number(rng_.Below(5000));
      out_.Str(", resent ");
      out_.Number(rng_.Below(20));
      End(Kind::kUndated);
    }
    BeginUndated();
    out_.Str("OK");
    End(Kind::kUndated);
  }

  OutFile out_;
  const Options& options_;
  const std::vector<Area>& areas_;
  Rng rng_;
  int areas_with_entries_ = 0;
  int areas_with_files_ = 0;

  std::int64_t now_ms_ = 0;
  std::int64_t start_ms_ = 0;
  std::int64_t session_start_ms_ = 0;
  std::uint32_t step_ms_ = 1000;
  std::int64_t prefix_second_ = -1;
  char prefix_[15] = {};
  int prefix_date_key_ = 0;
  int prefix_time_key_ = 0;

  char* line_start_ = nullptr;
  bool full_ = false;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
  std::uint64_t sessions_ = 0;
  std::uint64_t requests_ = 0;
  std::uint64_t freqed_sends_ = 0;
  std::uint64_t stats_blocks_ = 0;

  EventMark last_event_;
  std::uint64_t tail_limit_ = 0;
  EventMark marks_[kMarks];
  int marks_first_ = 0;
  int marks_count_ = 0;
  bool marks_closed_ = false;
};

void WriteControlFile(const fs::path& path) {
  OutFile out(path);
  out.Line("; FRQTALLY.CTL of a generated node directory.");
  out.Line("; The paths are relative: frqtally runs with this directory as its current one.");
  out.Line(";");
  out.Line("; The mailer log to read");
  out.Line("LOGFILE        T-MAIL.LOG");
  out.Line("; The file areas open for file requests, one directory a line");
  out.Line("FREQDIRSLIST   DIRS.LST");
  out.Line("; Date and time of the last event counted by the previous run");
  out.Line("EVENTINFOFILE  LOGEVENT.DAT");
  out.Close();
}

void WriteDirsList(const fs::path& path, int dirs) {
  OutFile out(path);
  out.Line("; File areas open for file requests: the directory is the first word of a line");
  for (int area = 0; area < dirs; ++area) {
    out.Reserve();
    out.Str("AREA");
    out.Number(static_cast<std::uint64_t>(area) + 1);
    out.Str("  ");
    out.Str(kAreaTitles[area % 10]);
    out.EndLine();
  }
  out.Close();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseArgs(argc, argv);
  const fs::path out_dir(options.out);
  std::error_code error;
  fs::create_directories(out_dir, error);
  if (error) Fail("cannot create " + out_dir.string() + ": " + error.message());

  WriteControlFile(out_dir / "FRQTALLY.CTL");
  WriteDirsList(out_dir / "DIRS.LST", options.dirs);

  // The lists come first: the log asks for the names they hold.
  Rng list_rng(options.seed ^ 0x626273ULL);
  std::vector<Area> areas(static_cast<std::size_t>(options.dirs));
  for (int a = 0; a < options.dirs; ++a) {
    const fs::path dir = out_dir / ("AREA" + std::to_string(a + 1));
    fs::create_directories(dir, error);
    if (error) Fail("cannot create " + dir.string() + ": " + error.message());
    Area& area = areas[static_cast<std::size_t>(a)];
    area.entries = WriteFilesBbs(dir / "FILES.BBS", a, options, list_rng);
    area.real_files = std::min(area.entries, options.files_per_dir);
    WriteRealFiles(dir, a, area.real_files, options);
  }

  LogWriter log(out_dir / "T-MAIL.LOG", options, areas);
  log.Run();

  const fs::path event_info = out_dir / "LOGEVENT.DAT";
  if (options.no_eventinfo) {
    fs::remove(event_info, error);
    if (error) Fail("cannot delete " + event_info.string());
  } else {
    // With no event line before the tail, the pair 0 0 makes the first event line fresh.
    EventMark mark;
    if (!log.EventInfo(&mark)) mark = {};
    OutFile out(event_info);
    out.Reserve();
    if (mark.date_key < 0) out.Char('-');
    out.Number(static_cast<std::uint64_t>(std::abs(mark.date_key)));
    out.Char(' ');
    out.Number(static_cast<std::uint64_t>(std::abs(mark.time_key)));
    out.Close();
  }

  std::printf(
      "T-MAIL.LOG: %llu lines, %llu bytes (%.1f per line), %llu sessions, %llu requests "
      "(%.1f%% of lines), %llu requested sends OK, %llu modem statistics blocks\n",
      static_cast<unsigned long long>(log.lines()), static_cast<unsigned long long>(log.bytes()),
      log.lines() ? static_cast<double>(log.bytes()) / static_cast<double>(log.lines()) : 0.0,
      static_cast<unsigned long long>(log.sessions()),
      static_cast<unsigned long long>(log.requests()),
      log.lines() ? 100.0 * static_cast<double>(log.requests()) / static_cast<double>(log.lines())
                  : 0.0,
      static_cast<unsigned long long>(log.freqed_sends()),
      static_cast<unsigned long long>(log.stats_blocks()));
  return 0;
}
