// The fuzzing node directory and its confined test double.
#include "fuzz_node.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/run_end.h"

namespace frq::fuzz {
namespace fs = std::filesystem;
namespace {

// Prefers /dev/shm, which is held in memory, because the node is rewritten for every input.
// mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
std::string MakeRoot() {
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
  std::string pattern = base + "/frqtally-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Finding("cannot make the node directory");
  // Makes relative paths of the code under test land in the node directory.
  fs::current_path(pattern);
  // Runs at a normal exit only: abort in Finding skips it, so the node directory stays behind
  // after a finding. The error_code overloads keep exceptions out of the exit handler.
  std::atexit([] {
    std::error_code ignored;
    // Steps out of the directory before it is removed.
    fs::current_path("/", ignored);
    fs::remove_all(NodeRoot(), ignored);
  });
  return pattern;
}

}  // namespace

const std::string& NodeRoot() {
  // Never destroyed: the removal at exit still needs it.
  static const std::string* root = new std::string(MakeRoot());
  return *root;
}

// abort raises a signal that the fuzzer reports as a crash, along with the input that led to it.
void Finding(const std::string& what) {
  std::fprintf(stderr, "FINDING: %s\n", what.c_str());
  std::abort();
}

void ResetNode(const NodeFiles& files) {
  const std::string& root = NodeRoot();
  // Goes back to the root each time, in case the last input left another working directory.
  fs::current_path(root);
  testdata::EmptyDirectory(root);
  testdata::WriteNode(root, files);
}

// Gives names relative to the root. A directory is listed with a final "/" and empty content,
// which tells it from an empty file; what is neither directory nor regular file is left out.
NodeFiles ReadNode() {
  NodeFiles files;
  const fs::path root = NodeRoot();
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_directory()) {
      files[name + "/"] = "";
    } else if (entry.is_regular_file()) {
      // A new stream for each file: inserting an empty file sets its failbit, which would stop
      // later insertions into the same stream.
      std::ostringstream content;
      content << std::ifstream(entry.path(), std::ios::binary).rdbuf();
      files[name] = content.str();
    }
  }
  return files;
}

// The parts are views into data, which must outlive them. The last part takes the uncut rest:
// "a,b,c" cut at "," into at most 2 parts gives "a" and "b,c". Empty data gives one empty part.
std::vector<std::string_view> Split(std::string_view data, char separator, size_t max_parts) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_parts) {
    size_t cut = data.find(separator);
    if (cut == std::string_view::npos) break;
    parts.push_back(data.substr(0, cut));
    data.remove_prefix(cut + 1);
  }
  parts.push_back(data);
  return parts;
}

void CheckConsole(const std::string& transcript) {
  for (size_t i = 0; i < transcript.size(); ++i) {
    auto c = static_cast<unsigned char>(transcript[i]);
    // Bell and LF are the only control characters let through; tab, CR and ESC are findings. The
    // unsigned type matters, as bytes from 128 up could be negative in a plain char.
    if ((c < 32 && c != '\a' && c != '\n') || c == 127 || (c >= 128 && c < 160)) {
      Finding("control character " + std::to_string(c) + " at console byte " + std::to_string(i));
    }
  }
}

bool ConfinedPlatform::Allowed(const std::string& path) const {
  const std::string& root = NodeRoot();
  // The root is compared with its "/" added, so a sibling whose name merely starts like the root
  // does not count as inside.
  bool inside = path.empty() || path[0] != '/' || path == root ||
                path.compare(0, root.size() + 1, root + "/") == 0;
  bool through_outside = false;
  // Looks at each part between slashes. start may equal the size, for the empty part behind a
  // final "/"; the next step then goes past it and ends the loop.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string_view part = std::string_view(path).substr(start, end - start);
    // Any ".." counts as leaving, even where the path would come back inside; nothing is resolved
    // on disk.
    if (part == "..") inside = false;
    if (part == "outside") through_outside = true;
    start = end + 1;
  }
  // With strict set, a bad path ends the process here. Otherwise the caller gets false and refuses
  // the operation, and a part named "outside" makes no difference.
  if (strict && (!inside || through_outside)) Finding("a file operation reached " + path);
  return inside;
}

int ConfinedPlatform::OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) {
  // The pattern of the overrides here: a refused path never reaches FakePlatform and comes back as
  // access denied, with the out parameter untouched.
  return Allowed(path) ? FakePlatform::OpenRead(path, file) : kErrorAccessDenied;
}

int ConfinedPlatform::Create(const std::string& path, uint32_t mode,
                             std::unique_ptr<OutputFile>* file) {
  return Allowed(path) ? FakePlatform::Create(path, mode, file) : kErrorAccessDenied;
}

int ConfinedPlatform::OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) {
  return Allowed(path) ? FakePlatform::OpenAppend(path, file) : kErrorAccessDenied;
}

int ConfinedPlatform::Remove(const std::string& path) {
  return Allowed(path) ? FakePlatform::Remove(path) : kErrorAccessDenied;
}

int ConfinedPlatform::Link(const std::string& from, const std::string& to) {
  // Both ends must be allowed, as a link could otherwise bring an outside file into the node.
  return Allowed(from) && Allowed(to) ? FakePlatform::Link(from, to) : kErrorAccessDenied;
}

int ConfinedPlatform::Stat(const std::string& path, FileInfo* info) {
  return Allowed(path) ? FakePlatform::Stat(path, info) : kErrorAccessDenied;
}

int ConfinedPlatform::OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) {
  return Allowed(path) ? FakePlatform::OpenDirectory(path, dir) : kErrorAccessDenied;
}

int ConfinedPlatform::ListDirectory(const std::string& path, bool with_details,
                                    std::vector<DirEntry>* entries) {
  return Allowed(path) ? FakePlatform::ListDirectory(path, with_details, entries)
                       : kErrorAccessDenied;
}

std::string ConfinedPlatform::ReadLink(const std::string& path) {
  // There is no error code to return, so a refused path gives an empty string.
  return Allowed(path) ? FakePlatform::ReadLink(path) : std::string();
}

}  // namespace frq::fuzz
