// FieldChangeOf, FieldChangeText, ListFieldChanges, and the reports of a dry and a verbose run.
#include "filelist/field_changes.h"

#include <memory>

#include "filelist/counter_field.h"
#include "filelist/list_file.h"
#include "platform/atomic_file.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

std::string FieldText(std::string_view line, const Settings& settings) {
  const std::optional<CounterField> field = FindCounterField(line, settings);
  if (!field) return "";
  return std::string(line.substr(field->begin, field->end - field->begin));
}

// Reads the next whole line of `reader` into *line; false at the end, or when there is no file.
bool NextOf(TextReader* reader, std::string* line) {
  LineEnd end;
  return reader != nullptr && reader->ReadWholeLine(line, &end);
}

// The report under `heading`: a line for each change of `lists`, and each required file of
// `files` with its content.
void ReportChanges(RunContext& ctx, std::string_view heading, const std::vector<ListChanges>& lists,
                   const std::vector<StoredFile>& files) {
  ctx.console.LineEnd();
  ctx.console.Write(heading);
  ctx.console.LineEnd();
  for (const ListChanges& list : lists) {
    for (const FieldChange& change : list.changes) {
      ctx.console.WriteText(FieldChangeText(list.list, change));
      ctx.console.LineEnd();
    }
  }
  for (const StoredFile& file : files) {
    if (file.kind != StoredFile::kRequired) continue;
    std::string content = file.content;
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
      content.pop_back();
    }
    ctx.console.WriteText(file.path + "  " + content);
    ctx.console.LineEnd();
  }
}

}  // namespace

std::optional<FieldChange> FieldChangeOf(std::string_view old_line, std::string_view new_line,
                                         const Settings& settings) {
  if (old_line == new_line) return std::nullopt;
  FieldChange change{std::string(new_line.substr(0, EntryNameEnd(new_line))),
                     FieldText(old_line, settings), FieldText(new_line, settings)};
  if (change.new_field.empty()) return std::nullopt;
  return change;
}

std::string FieldChangeText(const std::string& list, const FieldChange& change) {
  const std::string old_field = change.old_field.empty() ? "none" : change.old_field;
  return list + "  " + change.name + "  " + old_field + " -> " + change.new_field;
}

std::vector<FieldChange> ListFieldChanges(InputFile* old_file, InputFile* new_file,
                                          const Settings& settings) {
  std::unique_ptr<TextReader> old_reader, new_reader;
  if (old_file != nullptr) old_reader = std::make_unique<TextReader>(*old_file);
  if (new_file != nullptr) new_reader = std::make_unique<TextReader>(*new_file);
  std::vector<FieldChange> changes;
  std::string old_line, new_line;
  // Lines that another program added to the list meanwhile are no changes of the run's.
  while (NextOf(new_reader.get(), &new_line) && NextOf(old_reader.get(), &old_line)) {
    std::optional<FieldChange> change = FieldChangeOf(old_line, new_line, settings);
    if (change) changes.push_back(std::move(*change));
  }
  return changes;
}

ListChanges ListChangesOf(RunContext& ctx, const ListCommit& commit,
                          std::optional<uint32_t> owner) {
  // Both read as the commit would: through their directory, under the rules of list_file.h.
  OpenedDirectory home;
  std::unique_ptr<InputFile> old_file, new_file;
  if (home.Open(ctx.platform, DirectoryOf(commit.list)) == 0) {
    OpenList(ctx.platform, *home, ListPlace{commit.list, owner}, &old_file);
    OpenOwn(ctx.platform, *home, NameOf(commit.pending), commit.made, &new_file);
  }
  return ListChanges{commit.shown + "FILES.BBS",
                     ListFieldChanges(old_file.get(), new_file.get(), ctx.settings)};
}

void ReportDryRun(RunContext& ctx, const std::vector<DryRunList>& lists,
                  const std::vector<StoredFile>& files) {
  std::vector<ListChanges> changes;
  for (const auto& [commit, owner] : lists) changes.push_back(ListChangesOf(ctx, commit, owner));
  ReportChanges(ctx, "Dry run: nothing has been changed. A run would write:", changes, files);
}

void ReportWritten(RunContext& ctx, const std::vector<ListChanges>& lists,
                   const std::vector<StoredFile>& files) {
  ReportChanges(ctx, "This run wrote:", lists, files);
}

}  // namespace frq
