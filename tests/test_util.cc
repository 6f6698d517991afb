// Test helpers: temporary directories and files.
#include "test_util.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace frq::test {

namespace fs = std::filesystem;

// Gives tests a throwaway node directory, the texts that a run is expected to produce, and a
// platform that records what it is asked for. A TempDir changes the current directory of the whole
// process, so relative paths in the code under test land in it; nested objects must end in reverse
// order for the old directory to come back. Its Write and Read go through WriteFile and ReadFile,
// and LogTexts splits what Read returns.
TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "frqtally-test-XXXXXX").string();
  // mkdtemp replaces the X's in the buffer itself, so `pattern` holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  old_cwd_ = fs::current_path().string();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::current_path(old_cwd_, ignored);
  // Make everything writable again so that tests of read-only files clean up too.
  for (auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  // The iterator yields only what lies below path_, and entries cannot be removed from a directory
  // without write permission, so the top one is handled here.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  fs::path full = fs::path(path_) / name;
  fs::create_directories(full.parent_path());
  WriteFile(full.string(), content);
}

std::string TempDir::Read(const std::string& name) const {
  return ReadFile((fs::path(path_) / name).string());
}

bool TempDir::Exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a dangling symbolic link counts as existing.
  return fs::exists(fs::symlink_status(fs::path(path_) / name, ignored));
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A marker instead of an exception lets a test poll for a file that a child process has yet to
  // create.
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> LogTexts(const TempDir& dir, const std::string& name) {
  std::string log = dir.Read(name);
  std::vector<std::string> texts;
  for (size_t start = 0; start < log.size();) {
    size_t end = log.find("\r\n", start);
    // A last line without CR LF is kept too; `start` then passes the end of the log and the loop
    // stops.
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    // The stamp "03/08/95 09:05:07 " is 8 + 1 + 8 + 1 = 18 characters; a shorter line, such as the
    // empty one between runs, is kept whole.
    texts.push_back(line.size() >= 18 ? line.substr(18) : line);
    start = end + 2;
  }
  return texts;
}

std::string Logged(const std::vector<std::string>& texts) {
  std::string text;
  for (const std::string& line : texts) text += "03/08/95 09:05:07 " + line + "\r\n";
  return text;
}

std::string LoggedEnd(int errorlevel) {
  std::string closing = "\xFE Exiting with errorlevel " + std::to_string(errorlevel);
  if (errorlevel < 254) return Logged({"Normal shutdown", closing}) + "\r\n";
  return Logged({closing}) + "\r\n";
}

void WriteEmptyLogAndDirList(const TempDir& dir, const std::string& log_file,
                             const std::string& dir_list) {
  dir.Write(log_file, "");
  dir.Write(dir_list, "");
}

std::string EmptyLogPlain() {
  // The doubled line end makes the blank line that ExpectEmptyLogRunRows finds on row 8.
  return std::string(kStoringLastEvent) + "\n" + kNoNewFiles + "\n\n" + kDoneProcessing + "\n";
}

std::vector<std::string> EmptyLogTexts(const std::string& log_file) {
  // kDoneProcessing is left out: it is expected on the console, not in the log.
  return {"Processing " + log_file, kStoringLastEvent, kNoNewFiles};
}

void ExpectEmptyLogRunRows(const FakePlatform& platform) {
  EXPECT_EQ(platform.Row(5), "Reading FRQTALLY.CTL...done.");
  EXPECT_EQ(platform.Row(6), kStoringLastEvent);
  EXPECT_EQ(platform.Row(7), kNoNewFiles);
  EXPECT_EQ(platform.Row(8), "");
  EXPECT_EQ(platform.Row(9), kDoneProcessing);
  EXPECT_EQ(platform.Row(10), "Exiting with errorlevel 0");
}

std::vector<std::string> OwnFilesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ignored;
  // A directory that cannot be opened gives an empty result, not an exception.
  for (const auto& entry : fs::directory_iterator(dir, ignored)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("FRQTY$!$", 0) == 0) names.push_back(name);
  }
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // `tail`.
  if (text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "\n  text: " << ::testing::PrintToString(text)
         << "\n  does not end with: " << ::testing::PrintToString(tail);
}

int RecordingPlatform::ListDirectory(const std::string& path, bool with_details,
                                     std::vector<DirEntry>* entries) {
  // Recorded before the call, so a failing listing is noted too; weakly_canonical also accepts a
  // path that does not exist.
  listed.push_back(fs::weakly_canonical(path).string());
  return FakePlatform::ListDirectory(path, with_details, entries);
}

int RecordingPlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  opened.push_back(fs::weakly_canonical(path).string());
  return FakePlatform::OpenRead(path, file);
}

}  // namespace frq::test
