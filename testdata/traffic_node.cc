// The busy node's control file, directory list and file areas.
#include "testdata/traffic_node.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace frq::testdata {
namespace {

constexpr std::string_view kPrefixes[16] = {"UTIL", "NODE", "GAME", "TOOL", "EDIT", "FONT",
                                            "DRVR", "TEXT", "MUSI", "PICS", "AVIR", "COMM",
                                            "DISK", "MAIL", "DOOR", "LANG"};
// ZIP stands twice, so two of the six remainders in EntryOf lead to it.
constexpr std::string_view kExtensions[6] = {"ZIP", "ARJ", "RAR", "LZH", "ZIP", "EXE"};

// Pick scales its random number by the length of this array, so adding or removing a word changes
// the descriptions all through the lists.
constexpr std::string_view kWords[] = {
    "disk",    "utility", "for",      "DOS",      "fast",    "archiver", "nodelist", "weekly",
    "update",  "editor",  "text",     "with",     "macros",  "game",     "arcade",   "shareware",
    "version", "fixes",   "new",      "release",  "tools",   "network",  "mail",     "tosser",
    "door",    "BBS",     "font",     "Cyrillic", "driver",  "modem",    "sound",    "card",
    "virus",   "scanner", "database", "and",      "the",     "small",    "full",     "source",
    "pascal",  "library", "manual",   "russian",  "english", "docs",     "included", "freeware",
    "packer",  "viewer",  "pictures", "music",    "player",  "terminal", "program",  "of",
    "fidonet", "point",   "setup",    "memory",   "manager", "backup",   "restore",  "files"};

// The code takes titles by area % 10, so the list has to keep ten of them.
constexpr std::string_view kAreaTitles[] = {
    "Utilities and tools", "Nodelists and diffs", "Games",      "Editors and text tools",
    "Fonts and drivers",   "Music and pictures",  "Anti-virus", "Communication software",
    "BBS doors",           "Programming"};

// Takes one draw per word and leaves no blank at the end.
void Words(std::string& out, Random& random, int count) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += random.Pick(kWords);
  }
}

// Keeps the last three digits: 7 gives "007", and 1000 would give "000", so callers stay below
// 1000.
std::string Padded3(uint32_t value) {
  const char digits[3] = {static_cast<char>('0' + value / 100 % 10),
                          static_cast<char>('0' + value / 10 % 10),
                          static_cast<char>('0' + value % 10)};
  return std::string(digits, 3);
}

std::string ControlFile() {
  return CrLf({"; FRQTALLY.CTL of a generated node directory.",
               "; The paths are relative: frqtally runs with this directory as its current one.",
               ";", "; The mailer log to read", "LOGFILE        T-MAIL.LOG",
               "; The file areas open for file requests, one directory a line",
               "FREQDIRSLIST   DIRS.LST",
               "; Date and time of the last event counted by the previous run",
               "EVENTINFOFILE  LOGEVENT.DAT"});
}

std::string DirsList(int dirs) {
  std::vector<std::string> lines = {
      "; File areas open for file requests: the directory is the first word of a line"};
  for (int area = 0; area < dirs; ++area) {
    // The directory must be spelled as WriteTrafficAreas spells it. Titles repeat after ten areas:
    // area 10 becomes "AREA11  Utilities and tools".
    lines.push_back("AREA" + std::to_string(area + 1) + "  " + std::string(kAreaTitles[area % 10]));
  }
  return CrLf(lines);
}

// The real files of an area: fixed last-written times keep the tree the same from run to run
// and give the magic names of the newest, oldest, smallest and biggest file something to
// choose between.
void WriteRealFiles(NodeWriter& node, const std::string& dir, int area, const Area& files,
                    int areas) {
  const auto base = std::chrono::sys_days{std::chrono::year{1997} / 3 / 1};
  for (int entry = 0; entry < files.real_files; ++entry) {
    // Sizes run from 0 to 199 bytes: entry 0 of area 0 is empty and entry 6 has 222 % 200 = 22. As
    // 37 and 200 share no factor, the first 200 files of an area all differ in size.
    std::string content(static_cast<size_t>((entry * 37 + area * 11) % 200), ' ');
    for (size_t i = 0; i < content.size(); ++i) {
      content[i] = static_cast<char>('A' + (static_cast<int>(i) + entry) % 26);
    }
    // Each entry is seven hours newer than the one before it in its area. Times can be equal
    // across areas: entry 3 of area 0 and entry 0 of area 7 both stand 21 hours after the base.
    const std::chrono::sys_seconds written = base + std::chrono::hours(entry * 7 + area * 3);
    node.File(dir + "/" + std::string(EntryName(area, entry, areas).view()), content, written);
  }
}

}  // namespace

// Nothing here checks the room: the parts must fit the 64 characters of `text` together. An entry
// name needs at most 4 + 20 + 1 + 3 = 28. No terminating zero is written, so read the name through
// view().
void FileName::Add(std::string_view part) {
  std::memcpy(text + size, part.data(), part.size());
  size += static_cast<int>(part.size());
}

void FileName::AddNumber(uint64_t value) {
  // The largest 64-bit number has 20 digits.
  char digits[20];
  int count = 0;
  // Digits come out last first, 305 as 5, 0, 3, and are added in reverse below. The do-while lets
  // 0 give one digit.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) AddChar(digits[--count]);
}

// The number interleaves the areas: of two, area 0 gets 1, 3, 5 and area 1 gets 2, 4, 6, a step
// for every 16 entries. Entry 17 of area 1 has prefix 1 and number 1 * 2 + 1 + 1 = 4, and (4 + 1)
// % 6 = 5 picks EXE: NODE4.EXE. This holds for `area` from 0 to areas - 1.
EntryParts EntryOf(int area, int entry, int areas) {
  const int prefix = entry % 16;
  const uint64_t number = static_cast<uint64_t>(entry / 16) * static_cast<uint64_t>(areas) +
                          static_cast<uint64_t>(area) + 1;
  return {kPrefixes[prefix], number, kExtensions[(number + static_cast<uint64_t>(prefix)) % 6]};
}

FileName EntryName(int area, int entry, int areas) {
  const EntryParts parts = EntryOf(area, entry, areas);
  FileName name;
  name.Add(parts.prefix);
  name.AddNumber(parts.number);
  name.AddChar('.');
  name.Add(parts.extension);
  return name;
}

// `lines` is a budget that the header, the entries and the description lines all draw on, so the
// list has exactly that many lines. With 1 there is a header and no entry; with 0 the list is
// empty.
std::string TrafficFilesBbs(int area, int areas, int lines, Random& random, int* entries) {
  std::string list;
  *entries = 0;
  if (lines > 0) {
    list += "> AREA" + std::to_string(area + 1) + ": " + std::string(kAreaTitles[area % 10]) +
            ", the counter after each name tells its downloads\r\n";
    --lines;
  }
  while (lines > 0) {
    // The counter is both the index of the next entry and, at the end, the number of entries.
    const FileName name = EntryName(area, (*entries)++, areas);
    list += name.view();
    // Pads the name to column 13, so NODE4.EXE gets four blanks; a longer name still gets one,
    // which keeps it apart from the counter.
    list.append(name.size < 13 ? static_cast<size_t>(13 - name.size) : 1, ' ');
    // A few entries carry no counter field; their lines must come through a run unchanged.
    if (!random.Chance(5)) {
      // Appended piece by piece: g++ 12 warns falsely of "[" + text in a Release build.
      list += '[';
      // Four counters in five are below 100, the rest below 1000; either way it costs two draws.
      list += Padded3(random.Below(random.Chance(80) ? 100 : 1000));
      list += "] ";
    }
    Words(list, random, random.Range(3, 8));
    list += "\r\n";
    --lines;
    // The budget is tested first, so no draw is spent after the last line.
    if (lines > 0 && random.Chance(25)) {
      for (int more = random.Range(1, 2); more > 0 && lines > 0; --more, --lines) {
        // 13 columns of name and 6 of "[003] " make 19, which puts the text under the description
        // above.
        list.append(19, ' ');
        Words(list, random, random.Range(3, 8));
        list += "\r\n";
      }
    }
  }
  return list;
}

std::vector<Area> WriteTrafficAreas(NodeWriter& node, const TrafficOptions& options) {
  node.File("FRQTALLY.CTL", ControlFile());
  node.File("DIRS.LST", DirsList(options.dirs));
  // The lists come first: the log asks for the names they hold.
  Random random(options.seed ^ 0x626273ULL);
  std::vector<Area> areas(static_cast<size_t>(options.dirs));
  for (int a = 0; a < options.dirs; ++a) {
    const std::string dir = "AREA" + std::to_string(a + 1);
    Area& area = areas[static_cast<size_t>(a)];
    node.File(dir + "/FILES.BBS",
              TrafficFilesBbs(a, options.dirs, options.bbs_lines, random, &area.entries));
    // Must follow the list, which sets area.entries; the minimum keeps a short list from getting
    // files it does not name.
    area.real_files = std::min(area.entries, options.files_per_dir);
    WriteRealFiles(node, dir, a, area, options.dirs);
  }
  return areas;
}

}  // namespace frq::testdata
