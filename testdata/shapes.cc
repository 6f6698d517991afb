// The table of log shapes.
#include "testdata/shapes.h"

#include "testdata/mail_shape.h"
#include "testdata/quirks_shape.h"
#include "testdata/traffic_shape.h"

namespace frq::testdata {
namespace {

// Every name the lists of `areas` hold.
std::vector<std::string> ListedNames(const std::vector<Area>& areas) {
  std::vector<std::string> names;
  // The numbers in the names depend on how many areas there are, so this must be the count the
  // lists were written with, or the log would ask for names that no list holds.
  const int count = static_cast<int>(areas.size());
  for (int a = 0; a < count; ++a) {
    for (int entry = 0; entry < areas[static_cast<size_t>(a)].entries; ++entry) {
      // The view points into a temporary FileName; emplace_back copies it into a string before the
      // temporary dies.
      names.emplace_back(EntryName(a, entry, count).view());
    }
  }
  return names;
}

struct Shape {
  std::string_view name;
  std::string_view what;
  // A plain function pointer is enough because the lambdas in the table capture nothing. Each of
  // them dereferences node.areas, so it must be set before a shape is made.
  std::unique_ptr<LogShape> (*make)(const ShapeFor& node);
};

const Shape kShapes[] = {
    {"traffic", "a busy node's calls and sessions over one year (the default)",
     [](const ShapeFor& node) -> std::unique_ptr<LogShape> {
       return std::make_unique<TrafficShape>(node.seed, node.log_size, *node.areas);
     }},
    {"mail", "a node that mostly moves mail: long sessions, few requests, many statistics blocks",
     [](const ShapeFor& node) -> std::unique_ptr<LogShape> {
       return std::make_unique<MailShape>(node.seed, node.log_size, *node.areas);
     }},
    {"quirks", "short sessions full of a real log's quirks, over the years",
     [](const ShapeFor& node) -> std::unique_ptr<LogShape> {
       std::vector<std::string> names = ListedNames(*node.areas);
       // QuirksShape picks names by index, and Below(0) is 0, so an empty list would make it read
       // names_[0] of an empty vector.
       if (names.empty()) names.push_back("FILES");  // a magic name the node does not know
       // The clock starts at 01/01 00:00:00; log_size has no part in this shape.
       return std::make_unique<QuirksShape>(node.seed, 0, std::move(names));
     }},
};

}  // namespace

std::unique_ptr<LogShape> MakeShape(std::string_view name, const ShapeFor& node) {
  for (const Shape& shape : kShapes) {
    // The name must match exactly, case included.
    if (shape.name == name) return shape.make(node);
  }
  return nullptr;
}

std::vector<std::pair<std::string_view, std::string_view>> ShapeNames() {
  std::vector<std::pair<std::string_view, std::string_view>> names;
  for (const Shape& shape : kShapes) names.emplace_back(shape.name, shape.what);
  return names;
}

}  // namespace frq::testdata
