// The node of a busy FidoNet system, as the benchmarks and the tests of the log generator use
// it: file areas AREA1 .. AREAn listed in DIRS.LST, each with a FILES.BBS of entries with
// counters such as [003] and description lines, real (small) files for its first entries,
// and FRQTALLY.CTL naming T-MAIL.LOG, DIRS.LST and LOGEVENT.DAT. Everything follows from the
// options and the seed alone.
#ifndef FRQTALLY_TESTDATA_TRAFFIC_NODE_H_
#define FRQTALLY_TESTDATA_TRAFFIC_NODE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testdata/node_writer.h"
#include "testdata/random.h"

namespace frq::testdata {

struct TrafficOptions {
  uint64_t seed = 1;
  int dirs = 2;            // file areas
  int files_per_dir = 40;  // real files made for the first entries of each list
  int bbs_lines = 300;     // lines of each FILES.BBS
};

// A file area as the log's requests see it: the entries its list holds, and how many of the
// first ones exist as real files.
struct Area {
  int entries = 0;
  int real_files = 0;
};

// A file name of up to 63 characters, built without allocation.
struct FileName {
  char text[64];
  int size = 0;

  std::string_view view() const { return {text, static_cast<size_t>(size)}; }
  void Add(std::string_view part);
  void AddChar(char c) { text[size++] = c; }
  void AddNumber(uint64_t value);
};

// Entry `entry` of area `area` (from 0) of `areas` is named prefix, number and extension; the
// numbers differ between areas, so a name stands in one area only, while a wildcard over a
// prefix matches in every area.
struct EntryParts {
  std::string_view prefix;
  uint64_t number;
  std::string_view extension;
};
EntryParts EntryOf(int area, int entry, int areas);
FileName EntryName(int area, int entry, int areas);

// Writes FRQTALLY.CTL, DIRS.LST and the areas with their lists and real files; the log and the
// event info file are the caller's. Returns the areas; throws as NodeWriter does.
std::vector<Area> WriteTrafficAreas(NodeWriter& node, const TrafficOptions& options);

// FILES.BBS of area `area`: `lines` lines, a header first; *entries is set to the number of
// file entries in it.
std::string TrafficFilesBbs(int area, int areas, int lines, Random& random, int* entries);

}  // namespace frq::testdata

#endif  // FRQTALLY_TESTDATA_TRAFFIC_NODE_H_
