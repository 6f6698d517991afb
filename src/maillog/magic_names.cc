// ResolveMagicNames: reading the magic names list and resolving the requests it names.
#include "maillog/magic_names.h"

#include <cstdint>
#include <memory>

#include "context/path_problem.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

// The list is small; a small block keeps the reader cheap for every session.
constexpr size_t kListBlockSize = 1 << 14;
constexpr int kUnreadableListPauseMs = 1200;
// A sysop aligns the columns of the list with blanks or tabs.
constexpr std::string_view kWordGaps = " \t";

int64_t ValueOf(Selection selection, const DirEntry& entry) {
  bool by_time = selection == Selection::kNewest || selection == Selection::kOldest;
  return by_time ? entry.mtime_ns : entry.size;
}

bool Better(Selection selection, int64_t value, int64_t best) {
  bool wants_greater = selection == Selection::kNewest || selection == Selection::kBiggest;
  return wants_greater ? value > best : value < best;
}

// The list is read from the disk once and then from memory, until the run changes a file.
int OpenList(RunContext& ctx, std::unique_ptr<InputFile>* file) {
  ResolvedPath path = ctx.paths.Resolve(ctx.settings.magic_names_list);
  return path.error != 0 ? path.error : ctx.cache.OpenReadKept(path.path, file);
}

// No BEL here: a node without its magic names list still counts every other request. It is
// a failure all the same, as quiet runs and the error output tell it.
void ReportUnreadableList(RunContext& ctx, int error) {
  std::string message = "Cannot open magic names list: " + ctx.settings.magic_names_list;
  ctx.console.MarkFailure();
  ctx.console.WriteText(message);
  ctx.console.LineEnd();
  ctx.log.Line(message);
  ReportPathProblem(ctx, error, ctx.settings.magic_names_list, PathKind::kFile,
                    SettingPlace("MAGICNAMESLIST"));
  ctx.console.Pause(kUnreadableListPauseMs);
}

void ApplyLine(const PathResolver& paths, const std::vector<std::string>& words,
               std::vector<std::string>& requests) {
  // Each equal request runs its own search: the directories are taken as they stand now.
  for (std::string& request : requests) {
    if (request == words[0]) request = ResolveMagicName(paths, words);
  }
}

}  // namespace

std::vector<std::string> MagicLineWords(std::string_view line) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (pos < line.size()) {
    size_t start = line.find_first_not_of(kWordGaps, pos);
    if (start == std::string_view::npos) break;
    size_t end = line.find_first_of(kWordGaps, start);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(UpperCase(line.substr(start, end - start)));
    pos = end;
  }
  return words;
}

std::string FileNamePart(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::optional<Selection> SelectionKeyword(std::string_view word) {
  if (word == "(NEWEST)") return Selection::kNewest;
  if (word == "(OLDEST)") return Selection::kOldest;
  if (word == "(SMALLEST)") return Selection::kSmallest;
  if (word == "(BIGGEST)") return Selection::kBiggest;
  return std::nullopt;
}

const DirEntry* SelectEntry(Selection selection, const std::vector<DirEntry>& entries) {
  const DirEntry* candidate = nullptr;
  for (const DirEntry& entry : entries) {
    // Only a regular file can be sent: "." and "..", whose times change with every file added
    // to the directory, and subdirectories never stand for a magic name.
    if (!entry.is_regular) continue;
    if (candidate == nullptr ||
        Better(selection, ValueOf(selection, entry), ValueOf(selection, *candidate))) {
      candidate = &entry;
    }
  }
  return candidate;
}

std::string ResolveMagicName(const PathResolver& paths, const std::vector<std::string>& words) {
  if (words.size() < 2) return "";
  const std::string& target = words[1];
  if (target[0] != '(') return FileNamePart(target);
  std::optional<Selection> selection = SelectionKeyword(target);
  // Under an unknown keyword no entry is ever taken, so there is nothing to search for.
  if (!selection) return "";
  std::vector<DirEntry> found = paths.Search(words.size() > 2 ? words[2] : "");
  const DirEntry* chosen = SelectEntry(*selection, found);
  return chosen != nullptr ? UpperCase(chosen->name) : "";
}

void ResolveMagicNames(RunContext& ctx, std::vector<std::string>& requests) {
  // An operator who never set up magic names gets no warning and no pause for every session.
  if (ctx.settings.magic_names_list.empty()) return;
  std::unique_ptr<InputFile> file;
  if (int error = OpenList(ctx, &file)) {
    ReportUnreadableList(ctx, error);
    return;
  }
  TextReader reader(*file, kListBlockSize);
  std::string_view line;
  // Blanks, tabs and line ends before a line never count, so each line read starts with a
  // character above the blank and has a first word. A line is taken whole: a path may be longer
  // than any screen row.
  while (reader.SkipBlanks() && reader.ReadLine(&line, std::string_view::npos)) {
    if (line[0] == ';') continue;
    ApplyLine(ctx.paths, MagicLineWords(line), requests);
  }
}

}  // namespace frq
