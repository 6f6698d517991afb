// A generated node with its mailer log, as frqtally_genlog writes it and the tests of the
// generator run it: the busy node's file areas (traffic_node.h), T-MAIL.LOG of a chosen size
// and shape, streamed as it is made, and LOGEVENT.DAT.
#ifndef FRQTALLY_TESTDATA_GENERATED_NODE_H_
#define FRQTALLY_TESTDATA_GENERATED_NODE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "testdata/log_writer.h"
#include "testdata/traffic_node.h"

namespace frq::testdata {

struct GeneratedNodeOptions {
  TrafficOptions areas = {};
  std::string shape = "traffic";  // see shapes.h
  uint64_t log_size = 0;          // the log ends at the first line end at or past it
  // LOGEVENT.DAT names the last event before the final `new_tail` bytes of the log, so that a
  // run finds only those new; with 0 the log's last event, so that a run finds nothing new.
  uint64_t new_tail = 0;
  bool event_info = true;  // false: no LOGEVENT.DAT, a run scans the whole log
};

// What was written.
struct GeneratedNode {
  LogCounts counts;
  Deliveries deliveries;            // what a run over the whole log counts
  uint64_t delivered = 0;           // their sum
  std::optional<EventMark> stored;  // the event LOGEVENT.DAT names, if any
};

// Writes the node into `root` (made when missing); files of an earlier node that this one does
// not write again are left as they are. Throws std::invalid_argument for a shape of no name,
// std::runtime_error when a file cannot be written.
GeneratedNode WriteGeneratedNode(const std::string& root, const GeneratedNodeOptions& options);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_GENERATED_NODE_H_
