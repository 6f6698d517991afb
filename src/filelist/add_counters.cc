// AddCounters: counter fields for the entries of files that have none.
#include "filelist/add_counters.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "context/run_step.h"
#include "filelist/counter_field.h"
#include "filelist/list_file.h"
#include "filelist/transaction.h"
#include "filelist/update_files_bbs.h"
#include "platform/atomic_file.h"
#include "platform/dos_path.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

constexpr char kListName[] = "FILES.BBS";
// CurrentProcName while the commit puts the lists with their new fields in place.
constexpr char kCommitStep[] = "AddCounters - FILES.BBS update";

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

// Where the new fields of the open list go, read from where it stands.
FieldPlace FieldPlaceOf(InputFile& list, const Settings& settings) {
  FieldColumns columns;
  TextReader reader(list);
  std::string line;
  LineEnd end;
  while (reader.ReadWholeLine(&line, &end)) columns.Add(line, settings);
  return columns.Place();
}

// The list of the listed directory `listed`, open as a run opens it; nothing when it cannot be
// (the rewrite that follows reports it).
std::unique_ptr<InputFile> OpenListOf(RunContext& ctx, Directory& listed) {
  std::optional<ListPlace> place =
      FindList(ctx.platform, listed, NameOf(ctx.paths.ResolveIn(listed.path(), kListName)));
  OpenedDirectory home;
  std::unique_ptr<InputFile> list;
  if (place && home.Open(ctx.platform, DirectoryOf(place->path), &listed) == 0) {
    OpenList(ctx.platform, *home, *place, &list);
  }
  return list;
}

// The leftmost of the keys that count the most; nothing for no keys.
std::optional<size_t> MostCounted(const std::map<size_t, size_t>& count_by_column) {
  std::optional<size_t> usual;
  size_t most = 0;
  // In ascending column order, so that the leftmost of equally shared columns wins.
  for (const auto& [column, count] : count_by_column) {
    if (count > most) {
      usual = column;
      most = count;
    }
  }
  return usual;
}

// Where the text after the name of a file entry starts (the line's size when it has none).
size_t DescriptionStart(std::string_view line) {
  return std::min(line.find_first_not_of(" \t", EntryNameEnd(line)), line.size());
}

void ReportList(RunContext& ctx, const std::string& shown, size_t count) {
  std::string text = std::to_string(count) + (ctx.dry_run ? " counter fields would be added to "
                                                          : " counter fields added to ");
  ctx.console.Write(text);
  ctx.console.WriteText(shown + kListName);
  ctx.console.LineEnd();
  ctx.log.Line(text + shown + kListName);
}

// The new fields of one list: the files of its directory, and how many entries the last edit
// of the list gave a field.
struct ListFields {
  std::set<std::string> files;
  size_t added = 0;
};

// The edit that gives the entries of a list with the columns `place` their fields; it counts
// them in `fields` afresh.
LineEdit AddingEdit(RunContext& ctx, const FieldPlace& place,
                    const std::shared_ptr<ListFields>& fields) {
  fields->added = 0;
  return [&ctx, fields, place](std::string_view line) {
    std::string edited =
        WithCounterField(line, fields->files, place, ctx.settings.zero_cliche, ctx.settings);
    if (edited != line) ++fields->added;
    return edited;
  };
}

// Makes the pending list of one listed directory with its new fields; a list with none to add
// is dropped from the transaction, so that it and its FILES.BAK stay as they are. The fields
// are counted again when the commit makes the edit again on a list another program rewrote.
// Nothing when the list cannot be read or its new one made (reported).
std::shared_ptr<ListFields> TakeInList(RunContext& ctx, Transaction& transaction,
                                       const std::string& shown, Directory& listed) {
  auto fields = std::make_shared<ListFields>();
  fields->files = FilesIn(ctx.platform, listed.path());
  std::unique_ptr<InputFile> list = OpenListOf(ctx, listed);
  const FieldPlace place = list != nullptr ? FieldPlaceOf(*list, ctx.settings) : FieldPlace{};
  list.reset();
  PendingDirectory* directory = nullptr;
  switch (
      AddPendingList(ctx, transaction, shown, listed, AddingEdit(ctx, place, fields), &directory)) {
    case AddedList::kMissing:
    case AddedList::kFailed:
      return nullptr;
    case AddedList::kUnchanged:
      fields->added = 0;
      return fields;
    case AddedList::kTaken:
      break;
  }
  if (fields->added == 0) {
    transaction.DropLast();
  } else {
    directory->edit_again = [&ctx, fields](InputFile& now) {
      return AddingEdit(ctx, FieldPlaceOf(now, ctx.settings), fields);
    };
  }
  return fields;
}

}  // namespace

size_t ScreenColumn(std::string_view line, size_t position) {
  size_t column = 0;
  for (char c : line.substr(0, position)) column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
  return column;
}

void FieldColumns::Add(std::string_view line, const Settings& settings) {
  if (!IsFileEntry(line)) return;
  if (const std::optional<CounterField> field = FindCounterField(line, settings)) {
    ++count_by_column_[ScreenColumn(line, field->begin)];
  } else if (size_t start = DescriptionStart(line); start < line.size()) {
    ++descriptions_by_column_[ScreenColumn(line, start)];
  }
}

std::optional<size_t> FieldColumns::Usual() const { return MostCounted(count_by_column_); }

FieldPlace FieldColumns::Place() const {
  return FieldPlace{Usual(), MostCounted(descriptions_by_column_)};
}

std::string WithCounterField(std::string_view line, const std::set<std::string>& files,
                             const FieldPlace& place, std::string_view field,
                             const Settings& settings) {
  if (!IsFileEntry(line) || FindCounterField(line, settings)) return std::string(line);
  const size_t name_end = EntryNameEnd(line);
  if (!files.contains(UpperCase(line.substr(0, name_end)))) return std::string(line);
  const size_t rest = DescriptionStart(line);
  const std::optional<size_t>& column = place.field_column;
  // The text after the name stands where the fields do, or where they go in a list without
  // fields: the blanks and tabs before it stay, and so does the column of the descriptions.
  const bool at_text = rest < line.size() && (!column || ScreenColumn(line, rest) == *column);
  std::string updated(line.substr(0, name_end));
  if (at_text) {
    updated += line.substr(name_end, rest - name_end);
  } else {
    const std::optional<size_t>& to = column ? column : place.description_column;
    updated.append(to && *to > name_end ? *to - name_end : 1, ' ');
  }
  updated += field;
  if (rest < line.size()) {
    updated += ' ';
    updated += line.substr(rest);
  }
  return updated;
}

void AddCounters(RunContext& ctx) {
  RunStep step(ctx, "AddCounters", "Main");
  ctx.log.Line("Adding counter fields to FILES.BBS in all directories");
  // The lists change at the commit, as in a run, so that a list is never left half done.
  Transaction transaction(ctx, "AddCounters", kCommitStep);
  struct Taken {
    std::string shown;
    FileInfo dir_info;
    std::shared_ptr<ListFields> fields;
  };
  std::vector<Taken> taken;
  ForEachListedDirectory(ctx, [&](const std::string& shown, Directory& listed) {
    std::shared_ptr<ListFields> fields = TakeInList(ctx, transaction, shown, listed);
    if (fields != nullptr) taken.push_back({shown, listed.info(), fields});
  });
  const CommitResult result = transaction.Commit();
  size_t total = 0;
  for (const Taken& list : taken) {
    if (result.NotUpdated(list.dir_info.device, list.dir_info.inode)) continue;
    ReportList(ctx, list.shown, list.fields->added);
    total += list.fields->added;
  }
  std::string summary =
      "Summary: " + std::to_string(total) +
      (ctx.dry_run ? " counter fields would be added." : " counter fields added.");
  ctx.console.Write(summary);
  ctx.console.LineEnd();
  ctx.log.Line(summary);
}

}  // namespace frq
