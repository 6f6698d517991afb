// The run record and the commit record: their text, written and read back.
#include "filelist/run_record.h"

#include <charconv>
#include <memory>

namespace frq {
namespace {

constexpr std::string_view kCommitMagic = "frqtally-commit 1";
constexpr std::string_view kEnd = "end";
constexpr char kHex[] = "0123456789ABCDEF";

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '%' || c == '\t' || c == '\r' || c == '\n') {
      unsigned char u = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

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
    if (i + 2 >= text.size()) return std::nullopt;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

std::string Join(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += '\t';
    line += Escape(field);
  }
  return line + '\n';
}

// The fields of one line, unescaped; nothing when one is damaged.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
  std::vector<std::string> fields;
  for (size_t start = 0;;) {
    size_t tab = line.find('\t', start);
    std::optional<std::string> field = Unescape(line.substr(start, tab - start));
    if (!field) return std::nullopt;
    fields.push_back(std::move(*field));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

template <typename T>
bool ToNumber(const std::string& text, T* value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Calls `each` with every whole line of `text` (one ended by LF).
template <typename F>
void ForEachLine(std::string_view text, F each) {
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string_view::npos;
       start = end + 1) {
    if (!each(text.substr(start, end - start))) return;
  }
}

std::vector<std::string> IdentityFields(const FileIdentity& id) {
  return {std::to_string(id.device), std::to_string(id.inode), std::to_string(id.size),
          std::to_string(id.mtime_ns)};
}

bool ParseIdentity(const std::vector<std::string>& f, size_t at, FileIdentity* id) {
  return ToNumber(f[at], &id->device) && ToNumber(f[at + 1], &id->inode) &&
         ToNumber(f[at + 2], &id->size) && ToNumber(f[at + 3], &id->mtime_ns);
}

constexpr size_t kListFields = 15;
constexpr size_t kFileFields = 5;
const char kKinds[] = "ro";  // StoredFile::Kind, in order

std::optional<ListCommit> ParseList(const std::vector<std::string>& f) {
  ListCommit list;
  if (f.size() != kListFields || (f[5] != "0" && f[5] != "1")) return std::nullopt;
  list.shown = f[1];
  list.list = f[2];
  list.pending = f[3];
  list.backup = f[4];
  list.keep_backup = f[5] == "1";
  if (!ParseIdentity(f, 6, &list.base) || !ParseIdentity(f, 10, &list.made) ||
      !ToNumber(f[14], &list.base_hash)) {
    return std::nullopt;
  }
  return list;
}

std::optional<StoredFile> ParseFile(const std::vector<std::string>& f) {
  if (f.size() != kFileFields || f[1].size() != 1) return std::nullopt;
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
  std::string text = std::string(kCommitMagic) + '\n';
  for (const ListCommit& l : record.lists) {
    std::vector<std::string> f = {"list",    l.shown,  l.list,
                                  l.pending, l.backup, l.keep_backup ? "1" : "0"};
    for (const FileIdentity* id : {&l.base, &l.made}) {
      for (std::string& field : IdentityFields(*id)) f.push_back(std::move(field));
    }
    f.push_back(std::to_string(l.base_hash));
    text += Join(f);
  }
  for (const StoredFile& file : record.files) {
    text +=
        Join({"file", std::string(1, kKinds[file.kind]), file.proc_name, file.path, file.content});
  }
  return text + std::string(kEnd) + '\n';
}

std::optional<CommitRecord> ParseCommitRecord(std::string_view text) {
  if (text.substr(0, kCommitMagic.size() + 1) != std::string(kCommitMagic) + '\n') {
    return std::nullopt;
  }
  CommitRecord record;
  bool whole = false, damaged = false;
  ForEachLine(text.substr(kCommitMagic.size() + 1), [&](std::string_view line) {
    std::optional<std::vector<std::string>> f = Fields(line);
    if (line == kEnd) {
      whole = true;
      return false;
    }
    std::optional<ListCommit> list;
    std::optional<StoredFile> file;
    if (f && (*f)[0] == "list" && (list = ParseList(*f))) {
      record.lists.push_back(std::move(*list));
    } else if (f && (*f)[0] == "file" && (file = ParseFile(*f))) {
      record.files.push_back(std::move(*file));
    } else {
      damaged = true;
    }
    return !damaged;
  });
  if (!whole || damaged) return std::nullopt;
  return record;
}

std::string FormatOwnedFile(const std::string& path) { return Join({"own", path}); }

std::string FormatPass(int number, const FreqTally& tally) {
  std::vector<std::string> f = {"pass", std::to_string(number)};
  for (const TallyEntry& entry : tally.entries()) {
    f.push_back(entry.name);
    f.push_back(std::to_string(entry.count));
  }
  return Join(f);
}

RunRecord ParseRunRecord(std::string_view text, const std::set<int>& wanted) {
  RunRecord record;
  ForEachLine(text, [&](std::string_view line) {
    std::optional<std::vector<std::string>> f = Fields(line);
    if (!f) return true;
    int number = 0;
    if ((*f)[0] == "own" && f->size() == 2) {
      record.owned.push_back((*f)[1]);
    } else if ((*f)[0] == "pass" && f->size() % 2 == 0 && ToNumber((*f)[1], &number) &&
               wanted.contains(number)) {
      FreqTally& tally = record.passes[number];
      for (size_t i = 2; i < f->size(); i += 2) {
        uint32_t count = 0;
        if (ToNumber((*f)[i + 1], &count)) tally.Put((*f)[i], count);
      }
    }
    return true;
  });
  return record;
}

std::string RecordLine(const std::vector<std::string>& fields) { return Join(fields); }

std::optional<std::vector<std::string>> RecordFields(std::string_view line) { return Fields(line); }

int ReadWholeFile(Platform& platform, const std::string& path, std::string* content) {
  std::unique_ptr<InputFile> file;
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
