// The run record and the commit record: their text, written and read back.
#include "filelist/run_record.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "filelist/record_seal.h"

namespace frq {
namespace {

// Turns the two records into sealed lines of text and reads them back. Writing goes through Join,
// which escapes the fields, sets tabs between them, then adds the seal and the line end;
// FormatPass builds the same kind of line straight into a caller's buffer. Reading goes the other
// way: ForEachLine cuts out whole lines and takes off their seals, Fields splits and unescapes
// them, and ParseList and ParseFile check the values. A damaged commit record gives nothing at
// all, while a run record gives what was read so far with its damaged flag set.
constexpr std::string_view kCommitMagic = "frqtally-commit 2";
constexpr std::string_view kEnd = "end";
constexpr char kHex[] = "0123456789ABCDEF";

// '%' is the highest of them, so that most characters of a name take one comparison.
bool NeedsEscape(char c) {
  // The cast makes bytes from 128 up fail the first comparison, also where char is signed. Space
  // and '!' to '$' pass it and are sorted out by the rest.
  return static_cast<unsigned char>(c) <= '%' && (c == '%' || c == '\t' || c == '\r' || c == '\n');
}

// Appends `text` with every character a field may not hold as "%" and two hex digits; the
// runs between them are copied whole.
void AppendEscaped(std::string_view text, std::string* out) {
  // Start of the run not copied yet. For "A", tab, "B" the tab at 1 copies "A", adds "%09" and
  // moves this to 2; the append after the loop brings "B".
  size_t plain = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!NeedsEscape(text[i])) continue;
    const auto u = static_cast<unsigned char>(text[i]);
    out->append(text.data() + plain, i - plain);
    const char escaped[3] = {'%', kHex[u >> 4], kHex[u & 15]};
    out->append(escaped, 3);
    plain = i + 1;
  }
  out->append(text.data() + plain, text.size() - plain);
}

template <typename T>
void AppendNumber(T number, std::string* out) {
  // The longest 64-bit number takes 20 characters, sign included, so to_chars cannot run out of
  // room and its error is not looked at.
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  out->append(digits, end.ptr);
}

// Only capital letters count, as kHex writes them: "%0a" makes a field damaged where "%0A" is a
// line feed.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the field: "%4" at its end is refused, "%41" just fits.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // The decoded character is not looked at again, so "%2541" gives "%41" and not "A".
    i += 2;
  }
  return out;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    // A tab is set only once the line holds text, so the first field must not be empty: an empty
    // one followed by "x" would give just "x".
    if (!line.empty()) line += '\t';
    AppendEscaped(field, &line);
  }
  // Sealed before the LF is added, because ForEachLine hands UnsealLine the line without it.
  SealLineIn(&line, 0);
  line += '\n';
  return line;
}

// The fields of one line, unescaped; nothing when one is damaged.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t tab = line.find('\t', start);
    // Split first, unescaped after: an escaped tab inside a field must not count as a separator.
    // Without a further tab the length is larger than what is left, and substr stops at the end.
    // An empty line gives one empty field, so callers may read the first field unchecked.
    std::optional<std::string> field = Unescape(line.substr(start, tab - start));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

size_t CountLines(std::string_view text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Calls `each` with every whole line of `text` (one ended by LF), its seal taken off (nothing
// for a line whose seal is missing or does not match), until it returns false.
template <typename F>
void ForEachLine(std::string_view text, F each) {
  // Text behind the last LF never reaches `each`; the caller has to decide what a cut line means.
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    std::optional<std::string_view> line = UnsealLine(text.substr(start, end - start));
    if (!each(line)) return;
  }
}

// The order here is the one ParseIdentity reads by position; change both together.
std::vector<std::string> IdentityFields(const FileIdentity& id) {
  return {std::to_string(id.device), std::to_string(id.inode), std::to_string(id.size),
          std::to_string(id.mtime_ns)};
}

// The caller must have checked that f[at + 3] exists. On failure *id may be partly filled.
bool ParseIdentity(const std::vector<std::string>& f, size_t at, FileIdentity* id) {
  return RecordNumber(f[at], &id->device) && RecordNumber(f[at + 1], &id->inode) &&
         RecordNumber(f[at + 2], &id->size) && RecordNumber(f[at + 3], &id->mtime_ns);
}

// The entry's name, four paths and names and the backup flag are fields 0 to 5, the two identities
// 6 to 13, then hash, passes, owner and kept at 14 to 17. A new field changes this number,
// ParseList and FormatCommitRecord.
constexpr size_t kListFields = 18;
constexpr size_t kFileFields = 5;
const char kKinds[] = "ro";  // StoredFile::Kind, in order

std::optional<ListCommit> ParseList(const std::vector<std::string>& f) {
  ListCommit list;
  // The count is tested first, since everything below reads fields by fixed position.
  if (f.size() != kListFields || (f[5] != "0" && f[5] != "1")) return std::nullopt;
  list.shown = f[1];
  list.list = f[2];
  list.pending = f[3];
  list.backup = f[4];
  list.keep_backup = f[5] == "1";
  if (!ParseIdentity(f, 6, &list.base) || !ParseIdentity(f, 10, &list.made) ||
      !RecordNumber(f[14], &list.base_hash)) {
    return std::nullopt;
  }
  // "1,3,12" is cut at 1 and 3, then at its size 6, and start 7 ends the loop. An empty field
  // gives no passes; "1,,3" fails because an empty piece is no number.
  for (size_t start = 0; start < f[15].size();) {
    const size_t comma = std::min(f[15].find(',', start), f[15].size());
    int pass = 0;
    if (!RecordNumber(f[15].substr(start, comma - start), &pass)) return std::nullopt;
    list.passes.push_back(pass);
    start = comma + 1;
    // Without this, "1,3," would leave the loop as if it were "1,3".
    if (comma + 1 == f[15].size()) return std::nullopt;  // a comma at its end
  }
  // Empty means no owner is set, which is not the same as owner 0.
  if (!f[16].empty()) {
    uint32_t owner = 0;
    if (!RecordNumber(f[16], &owner)) return std::nullopt;
    list.owner = owner;
  }
  list.kept = f[17];
  return list;
}

std::optional<StoredFile> ParseFile(const std::vector<std::string>& f) {
  if (f.size() != kFileFields || f[1].size() != 1) return std::nullopt;
  // The view ends before the array's closing zero, so a zero byte is not found as a kind.
  std::string_view kinds = kKinds;
  size_t kind = kinds.find(f[1][0]);
  if (kind == std::string_view::npos) return std::nullopt;
  return StoredFile{static_cast<StoredFile::Kind>(kind), f[2], f[3], f[4]};
}

}  // namespace

FileIdentity IdentityOf(const FileInfo& info) {
  return FileIdentity{info.device, info.inode, info.size, info.mtime_ns};
}

std::string FormatCommitRecord(const CommitRecord& record) {
  std::string text = Join({std::string(kCommitMagic)});
  for (const ListCommit& l : record.lists) {
    std::vector<std::string> f = {"list",    l.shown,  l.list,
                                  l.pending, l.backup, l.keep_backup ? "1" : "0"};
    // Base goes before made: ParseList expects them at 6 and 10.
    for (const FileIdentity* id : {&l.base, &l.made}) {
      for (std::string& field : IdentityFields(*id)) f.push_back(std::move(field));
    }
    f.push_back(std::to_string(l.base_hash));
    std::string passes;
    for (int pass : l.passes) {
      if (!passes.empty()) passes += ',';
      passes += std::to_string(pass);
    }
    f.push_back(passes);
    f.push_back(l.owner ? std::to_string(*l.owner) : "");
    f.push_back(l.kept);
    text += Join(f);
  }
  for (const StoredFile& file : record.files) {
    text +=
        Join({"file", std::string(1, kKinds[file.kind]), file.proc_name, file.path, file.content});
  }
  // The number of entries, so that a line taken out is seen.
  return text +
         Join({std::string(kEnd), std::to_string(record.lists.size() + record.files.size())});
}

std::optional<CommitRecord> ParseCommitRecord(std::string_view text) {
  CommitRecord record;
  // `whole` is set only by an end line whose number fits; without one the record is refused, even
  // if each line before it was good.
  bool started = false, whole = false, damaged = false;
  size_t lines = 0;  // read whole, the end line included
  ForEachLine(text, [&](std::optional<std::string_view> line) {
    ++lines;
    std::optional<std::vector<std::string>> f;
    if (line) f = Fields(*line);
    std::optional<ListCommit> list;
    std::optional<StoredFile> file;
    size_t entries = 0;
    // The first line is the format's; a line that is none of the entries is damage.
    if (f && !started) {
      started = true;
      damaged = f->size() != 1 || (*f)[0] != kCommitMagic;
    } else if (f && (*f)[0] == kEnd && f->size() == 2 && RecordNumber((*f)[1], &entries)) {
      // Seals cover single lines only, so a missing line shows up here, as a difference between
      // the number and the entries read.
      whole = entries == record.lists.size() + record.files.size();
      damaged = !whole;
    } else if (f && (*f)[0] == "list" && (list = ParseList(*f))) {
      record.lists.push_back(std::move(*list));
    } else if (f && (*f)[0] == "file" && (file = ParseFile(*f))) {
      record.files.push_back(std::move(*file));
    } else {
      damaged = true;
    }
    // Reading stops at the end line, so `lines` stays behind CountLines when another whole line
    // follows.
    return !damaged && !whole;
  });
  // Nothing may follow the end line.
  if (!whole || damaged || CountLines(text) != lines) return std::nullopt;
  return record;
}

std::string FormatOwnedFile(const std::string& path) { return Join({"own", path}); }

std::string FormatPass(int number, const FreqTally& tally) {
  std::string line;
  FormatPass(number, tally, &line);
  return line;
}

// Must give the same bytes as Join would for "pass", the number and each name and count. Only the
// names are escaped, as digits and a minus sign need none.
void FormatPass(int number, const FreqTally& tally, std::string* line) {
  line->assign("pass\t");
  AppendNumber(number, line);
  for (const TallyEntry& entry : tally.entries()) {
    *line += '\t';
    AppendEscaped(entry.name, line);
    *line += '\t';
    AppendNumber(entry.count, line);
  }
  SealLineIn(line, 0);
  *line += '\n';
}

RunRecord ParseRunRecord(std::string_view text, const std::set<int>& wanted) {
  RunRecord record;
  ForEachLine(text, [&](std::optional<std::string_view> line) {
    std::optional<std::vector<std::string>> f;
    if (line) f = Fields(*line);
    int number = 0;
    if (f && (*f)[0] == "own" && f->size() == 2) {
      record.owned.push_back((*f)[1]);
    } else if (f && (*f)[0] == "pass" && f->size() % 2 == 0 && RecordNumber((*f)[1], &number)) {
      if (!wanted.contains(number)) return true;
      // Makes the pass even when it has no entries, so that ReplayPasses finds it and does not
      // take it for missing.
      FreqTally& tally = record.passes[number];
      for (size_t i = 2; i < f->size(); i += 2) {
        uint32_t count = 0;
        // The loop goes on after a bad count, so the tally may then hold wrong entries: look at
        // `damaged` before using the passes.
        if (!RecordNumber((*f)[i + 1], &count)) record.damaged = true;
        tally.Put((*f)[i], count);
      }
    } else {
      record.damaged = true;
    }
    return !record.damaged;
  });
  return record;
}

std::string RecordLine(const std::vector<std::string>& fields) { return Join(fields); }

std::optional<std::vector<std::string>> RecordFields(std::string_view line) {
  std::optional<std::string_view> unsealed = UnsealLine(line);
  if (!unsealed) return std::nullopt;
  return Fields(*unsealed);
}

int ReadWholeFile(Platform& platform, const std::string& path, std::string* content) {
  std::unique_ptr<InputFile> file;
  // When opening fails, *content keeps what it held. A failure while reading leaves the part read
  // so far, so use it only when 0 is returned.
  if (int error = platform.OpenRead(path, &file)) return error;
  content->clear();
  char block[1 << 14];
  for (;;) {
    int error = 0;
    long n = file->Read(block, sizeof block, &error);
    if (n < 0) return error;
    if (n == 0) return 0;
    content->append(block, static_cast<size_t>(n));
  }
}

}  // namespace frq
