// The writer of node directories: a node's files (control file, directory list, file areas
// with their FILES.BBS lists and files, magic names list, event info file, mailer log) are
// given as text and written under the node's root, with the directories they need.
#ifndef FRQTALLY_TESTDATA_NODE_WRITER_H_
#define FRQTALLY_TESTDATA_NODE_WRITER_H_

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frq::testdata {

// A node's files: paths relative to its root, with "/" between their parts, and what each
// holds; a path that ends in "/" is a directory.
using NodeFiles = std::map<std::string, std::string>;

// `lines` as a DOS text file holds them: each ended with CR LF.
std::string CrLf(const std::vector<std::string>& lines);

class NodeWriter {
 public:
  // Writes under `root`, which is made when it is missing. Every call throws
  // std::runtime_error naming the path when the file system refuses it.
  explicit NodeWriter(std::string root);

  // The path of `path` (relative to the root) on disk.
  std::string PathOf(const std::string& path) const;
  // Writes `content` to the file `path`, made anew, making its directories; with `written`,
  // the file's last-written time is set to it.
  void File(const std::string& path, std::string_view content,
            std::optional<std::chrono::sys_seconds> written = std::nullopt);
  void Directory(const std::string& path);
  // Removes the file `path`; a missing one is no fault.
  void Remove(const std::string& path);
  // Writes every file and directory of `files`.
  void Files(const NodeFiles& files);

 private:
  std::string root_;
};

// Writes `files` under `root`; throws as NodeWriter does.
void WriteNode(const std::string& root, const NodeFiles& files);

// Removes everything under `root`, which stays; throws std::runtime_error when it cannot.
void EmptyDirectory(const std::string& root);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_NODE_WRITER_H_
