// The shapes a generated node's mailer log can take, by name. A new shape is a LogShape
// (log_shape.h), such as one that derives from TrafficShape and puts its pieces together in
// other proportions, and a line in the table of shapes.cc.
#ifndef FRQTALLY_TESTDATA_SHAPES_H_
#define FRQTALLY_TESTDATA_SHAPES_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "testdata/log_shape.h"
#include "testdata/traffic_node.h"

namespace frq::testdata {

// What a shape is made for: the seed, the log's size and the node's file areas (which must
// outlive the shape).
struct ShapeFor {
  uint64_t seed = 1;
  uint64_t log_size = 0;
  const std::vector<Area>* areas = nullptr;
};

// The shape called `name` for `node`; null for a name no shape has.
std::unique_ptr<LogShape> MakeShape(std::string_view name, const ShapeFor& node);

// Every shape's name, each with a line that says what it is.
std::vector<std::pair<std::string_view, std::string_view>> ShapeNames();

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_SHAPES_H_
