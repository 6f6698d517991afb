// AddCounters: counter fields for the entries of files that have none.
#include "filelist/add_counters.h"

#include <memory>
#include <vector>

#include "filelist/counter_field.h"
#include "filelist/update_files_bbs.h"
#include "platform/dos_path.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

// The names, in upper case, of the files (not the directories) in `linux_dir`: DOS names are
// compared without regard to letter case.
std::set<std::string> FilesIn(Platform& platform, const std::string& linux_dir) {
  std::vector<DirEntry> entries;
  std::set<std::string> files;
  if (platform.ListDirectory(linux_dir, false, &entries) != 0) return files;
  for (const DirEntry& entry : entries) {
    if (!entry.is_directory) files.insert(UpperCase(entry.name));
  }
  return files;
}

// Where most of the counter fields of the list at `list` open. A list that cannot be read has
// none; the rewrite that follows reports it.
std::optional<size_t> UsualColumnOf(Platform& platform, const std::string& list,
                                    const Settings& settings) {
  std::unique_ptr<InputFile> file;
  if (platform.OpenRead(list, &file) != 0) return std::nullopt;
  FieldColumns columns;
  TextReader reader(*file);
  std::string line;
  LineEnd end;
  while (reader.ReadWholeLine(&line, &end)) columns.Add(line, settings);
  return columns.Usual();
}

void ReportList(RunContext& ctx, const ListOutcome& outcome) {
  std::string text = std::to_string(outcome.changed_lines) + " counter fields added to ";
  ctx.console.Write(text);
  ctx.console.WriteText(outcome.directory + "FILES.BBS");
  ctx.console.LineEnd();
  ctx.log.Line(text + outcome.directory + "FILES.BBS");
}

}  // namespace

void FieldColumns::Add(std::string_view line, const Settings& settings) {
  const std::optional<size_t> start = CounterFieldStart(line, settings);
  if (start) ++count_by_column_[*start];
}

std::optional<size_t> FieldColumns::Usual() const {
  std::optional<size_t> usual;
  size_t most = 0;
  // In ascending column order, so that the leftmost of equally shared columns wins.
  for (const auto& [column, count] : count_by_column_) {
    if (count > most) {
      usual = column;
      most = count;
    }
  }
  return usual;
}

std::string WithCounterField(std::string_view line, const std::set<std::string>& files,
                             std::optional<size_t> column, std::string_view field,
                             const Settings& settings) {
  const std::optional<std::string_view> name = EntryName(line);
  if (!name || CounterFieldStart(line, settings) || !files.contains(UpperCase(*name))) {
    return std::string(line);
  }
  std::string updated(*name);
  const size_t at = column && *column > name->size() ? *column : name->size() + 1;
  updated.append(at - name->size(), ' ');
  updated += field;
  const size_t rest = line.find_first_not_of(' ', name->size());
  if (rest != std::string_view::npos) {
    updated += ' ';
    updated += line.substr(rest);
  }
  return updated;
}

void AddCounters(RunContext& ctx) {
  ctx.SetProcName("AddCounters");
  ctx.log.Line("Adding counter fields to FILES.BBS in all directories");
  ListRewrite rewrite;
  rewrite.skip_unchanged = true;
  rewrite.edit_for = [&ctx](const std::string& linux_dir, const std::string& list) -> LineEdit {
    std::set<std::string> files = FilesIn(ctx.platform, linux_dir);
    std::optional<size_t> column = UsualColumnOf(ctx.platform, list, ctx.settings);
    return [&ctx, files = std::move(files), column](std::string_view line) {
      return WithCounterField(line, files, column, ctx.settings.zero_cliche, ctx.settings);
    };
  };
  size_t total = 0;
  for (const ListOutcome& outcome : RewriteListedDirectories(ctx, rewrite)) {
    ReportList(ctx, outcome);
    total += outcome.changed_lines;
  }
  std::string summary = "Summary: " + std::to_string(total) + " counter fields added.";
  ctx.console.Write(summary);
  ctx.console.LineEnd();
  ctx.log.Line(summary);
  ctx.SetProcName("Main");
}

}  // namespace frq
