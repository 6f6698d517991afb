// Tests of the file-request directory list's lines.
#include "filelist/dir_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace frq {
namespace {

// `directory` is the expected path with its final separator; std::nullopt means that the line
// names no directory.
struct EntryCase {
  std::string line;
  std::optional<std::string> directory;
};

// In source form each "\\" is one backslash. "C:\\FIDO/FILES" mixes both separators and so gets a
// backslash, while "C:/FILES" gets a slash in spite of its drive letter. A ";" makes a comment
// only where the first word begins.
TEST(DirListEntryTest, TheFirstWordWithOneFinalSeparator) {
  const std::vector<EntryCase> cases = {
      {"C:\\FILES", "C:\\FILES\\"},
      {"C:\\FILES\\", "C:\\FILES\\"},
      {"C:\\FILES   main file area", "C:\\FILES\\"},
      {"c:\\Files\\Sub", "c:\\Files\\Sub\\"},
      {"FILES", "FILES\\"},
      {"/srv/fido/files", "/srv/fido/files/"},
      {"/srv/fido/files/", "/srv/fido/files/"},
      {"C:/FILES", "C:/FILES/"},
      {"C:\\FIDO/FILES", "C:\\FIDO/FILES\\"},
      // A tab ends the word like a blank.
      {"FILES\tmain", "FILES\\"},
      {"C:\\FILES\\\t\tmain file area", "C:\\FILES\\"},
      {";C:\\FILES", std::nullopt},
      {"; comment", std::nullopt},
      {"", std::nullopt},
      // Blanks and tabs before the directory are passed over.
      {"  C:\\FILES\\SDF", "C:\\FILES\\SDF\\"},
      {"\t \tFILES  main", "FILES\\"},
      {" ;C:\\FILES", std::nullopt},
      {" \t ", std::nullopt},
      {"C:\\FILES ;not a comment", "C:\\FILES\\"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE("line \"" + c.line + "\"");
    EXPECT_EQ(DirListEntry(c.line), c.directory);
  }
}

TEST(DirListEntryTest, ALongLineIsNotCut) {
  // The separator after 254 characters is the 255th, so a path cut at 255 would still look
  // complete but name the parent directory.
  std::string name = std::string(254, 'D') + "\\" + std::string(300, 'E');
  EXPECT_EQ(DirListEntry(name + " more"), name + "\\");
}

}  // namespace
}  // namespace frq
