// Helpers shared by the fuzz targets: a node directory of the fuzzing process's own on tmpfs,
// a test double that keeps every file operation inside it, the cutting of an input into the
// files of a node, and the check that no control character reaches the console.
#ifndef FRQTALLY_FUZZ_FUZZ_NODE_H_
#define FRQTALLY_FUZZ_FUZZ_NODE_H_

#include <string>
#include <string_view>
#include <vector>

#include "platform/fake_platform.h"
#include "testdata/node_writer.h"

namespace frq::fuzz {

// The node directory of this process (made at the first call, removed at exit); it is the
// current directory from then on.
const std::string& NodeRoot();

// A node's content: relative paths and their contents; a path ending in "/" is a directory.
using NodeFiles = testdata::NodeFiles;

// Empties the node directory and writes `files` into it (with the node writer).
void ResetNode(const NodeFiles& files);

// Every regular file and directory under the node directory, as ResetNode takes them.
NodeFiles ReadNode();

// `data` cut at every `separator` byte; at most `max_parts` parts, the last one takes the rest.
std::vector<std::string_view> Split(std::string_view data, char separator, size_t max_parts);

// Stops the process (a finding) when the console bytes hold a control character other than
// the program's own BEL and LF; the test double places the cursor without escape sequences.
void CheckConsole(const std::string& transcript);

// Stops the process with a message: an invariant of the program does not hold.
[[noreturn]] void Finding(const std::string& what);

// The test double, kept inside the node directory: a path outside it (absolute elsewhere, or
// with a ".." part) is refused with error 5. With `strict`, such a path, or any path through a
// directory named "outside", is a finding: the run was given trusted lists, so only a request
// from the mailer log could have led there.
class ConfinedPlatform : public FakePlatform {
 public:
  bool strict = false;

  int OpenRead(const std::string& path, std::unique_ptr<InputFile>* file) override;
  int Create(const std::string& path, uint32_t mode, std::unique_ptr<OutputFile>* file) override;
  int OpenAppend(const std::string& path, std::unique_ptr<OutputFile>* file) override;
  int Remove(const std::string& path) override;
  int Link(const std::string& from, const std::string& to) override;
  int Stat(const std::string& path, FileInfo* info) override;
  // A directory inside: every name in it is one component (the platform refuses any other).
  int OpenDirectory(const std::string& path, std::unique_ptr<Directory>* dir) override;
  int ListDirectory(const std::string& path, bool with_details,
                    std::vector<DirEntry>* entries) override;
  std::string ReadLink(const std::string& path) override;

 private:
  // Whether `path` may be used; a finding under `strict` when it may not.
  bool Allowed(const std::string& path) const;
};

}  // namespace frq::fuzz

#endif  // FRQTALLY_FUZZ_FUZZ_NODE_H_
