// The writer of node directories.
#include "testdata/node_writer.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace frq::testdata {
namespace {

namespace fs = std::filesystem;

// Puts a node's files on disk from pairs of path and text. NodeWriter places each relative path
// under its root, makes the parent directories before opening a file, and treats a path ending in
// a slash as a directory. File system errors are collected as codes and rethrown as
// std::runtime_error with the path. A directory that already exists is no error.
void MakeDirectories(const fs::path& path) {
  std::error_code error;
  fs::create_directories(path, error);
  if (error) throw std::runtime_error("cannot create " + path.string() + ": " + error.message());
}

}  // namespace

std::string CrLf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

NodeWriter::NodeWriter(std::string root) : root_(std::move(root)) { MakeDirectories(root_); }

std::string NodeWriter::PathOf(const std::string& path) const {
  return (fs::path(root_) / path).string();
}

void NodeWriter::File(const std::string& path, std::string_view content,
                      std::optional<std::chrono::sys_seconds> written) {
  const fs::path full = PathOf(path);
  MakeDirectories(full.parent_path());
  std::FILE* file = std::fopen(full.c_str(), "wb");
  bool good =
      file != nullptr && std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // Closing writes out what stdio still buffers, so a full disk may show only here.
  if (file != nullptr && std::fclose(file) != 0) good = false;
  if (!good) throw std::runtime_error("cannot write " + full.string());
  if (!written) return;
  std::error_code error;
  // Set after the close, since bytes written later would change the time again.
  fs::last_write_time(full, std::chrono::file_clock::from_sys(*written), error);
  if (error) throw std::runtime_error("cannot set the time of " + full.string());
}

void NodeWriter::Directory(const std::string& path) { MakeDirectories(PathOf(path)); }

void NodeWriter::Remove(const std::string& path) {
  std::error_code error;
  // For a missing file this returns false and leaves the error clear.
  fs::remove(PathOf(path), error);
  if (error) throw std::runtime_error("cannot delete " + PathOf(path));
}

void NodeWriter::Files(const NodeFiles& files) {
  for (const auto& [path, content] : files) {
    // The empty test goes first, as back() needs at least one character.
    if (!path.empty() && path.back() == '/') {
      Directory(path);
    } else {
      File(path, content);
    }
  }
}

void WriteNode(const std::string& root, const NodeFiles& files) { NodeWriter(root).Files(files); }

void EmptyDirectory(const std::string& root) {
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    fs::remove_all(it->path(), error);
    // Leaves before the loop's increment, which would overwrite the error and hide the failed
    // removal.
    if (error) break;
  }
  if (error) throw std::runtime_error("cannot empty " + root + ": " + error.message());
}

}  // namespace frq::testdata
