// Tests of the names of a node's own files: only what a run makes counts as one of them.
#include "filelist/node_files.h"

#include <gtest/gtest.h>

namespace frq {
namespace {

TEST(NodeFilesTest, OnlyTheNamesARunMakesAreTheNodesOwn) {
  NodeFiles node;
  node.tag = "0A1B2C3D";
  const std::string own = "FRQTY$!$.0A1B2C3D.";
  struct Case {
    std::string path;
    bool own;
  };
  const std::vector<Case> cases = {
      {"files/" + own + "BBS", true},
      {"/srv/fido/files/" + own + "NEW", true},
      {own + "CMT", true},
      {own + "S0", true},
      {own + "S12", true},
      {"LISTS/" + own + "9F00AA17.BBS", true},
      {node.OwnNameFor("LISTS/AREA3.BBS", "NEW"), true},
      {"/etc/passwd", false},
      {"files/FILES.BBS", false},
      {"files/FRQTY$!$.FFFFFFFF.BBS", false},  // another node's
      {"files/" + own + "TMP", false},
      {"files/" + own + "S", false},
      {"files/" + own + "9f00aa17.BBS", false},
      {"AREA1/../LISTS/" + own + "9F00AA17.NEW", true},  // beside a link's target
      {"./files/" + own + "BBS", true},
  };
  for (const Case& c : cases) EXPECT_EQ(node.IsOwnFile(c.path), c.own) << c.path;
}

}  // namespace
}  // namespace frq
