// Fuzz target: the file-request directory list and the masks searched in its directories.
// Every line goes through DirListEntry; the first line is also a mask tried on every other line
// as a file name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "filelist/dir_list.h"
#include "fuzz_node.h"
#include "maillog/wildcards.h"
#include "platform/dos_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // At most 64 parts keep the work bounded; the last one then holds the rest of the input, LF
  // bytes included. Split returns at least one part, so lines[0] exists even for empty input.
  std::vector<std::string_view> lines = Split(input, '\n', 64);
  std::string_view mask = lines[0];
  for (std::string_view line : lines) {
    // Only the loop's own view is shortened; the mask taken above keeps a CR it may have.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::optional<std::string> directory = DirListEntry(line);
    if (directory) {
      if (directory->empty() || !IsPathSeparator(directory->back())) {
        Finding("directory without a final separator");
      }
      if (directory->find_first_of(" \t") != std::string::npos) {
        Finding("directory holds a blank or a tab");
      }
      // The final separator is left out because the line need not have it: "C:\FILES text" may
      // give "C:\FILES\", and "C:\FILES" is what the line must start with.
      std::string_view name = std::string_view(*directory).substr(0, directory->size() - 1);
      // For a line without a word the search gives npos; min turns that into the line's size, as
      // substr throws beyond the end.
      std::string_view rest = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
      if (rest.substr(0, name.size()) != name || rest.empty() || rest[0] == ';') {
        Finding("directory is not the line's first word");
      }
    } else if (line.find_first_not_of(" \t") != std::string_view::npos &&
               line[line.find_first_not_of(" \t")] != ';') {
      Finding("a line that names a directory gave none");
    }
    if (!MatchesMask(line, line) || !MatchesMask("*", line) ||
        !MatchesMask(UpperCase(line), line)) {
      Finding("a name does not match itself");
    }
    // No result is expected of an arbitrary mask and name; the call only has to return.
    MatchesMask(mask, line);
    if (IsBareName(line) && line.find_first_of("\\/:") != std::string_view::npos) {
      Finding("a path counts as a bare name");
    }
  }
  return 0;
}
