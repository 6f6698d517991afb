// Fuzz target: the event info file. The text is parsed as it stands and read through the test
// double; both must agree, only error 106 may end the run, and keys a commit stores read back
// the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/run_context.h"
#include "filelist/transaction.h"
#include "fuzz_node.h"
#include "maillog/event_info.h"
#include "platform/run_end.h"

namespace {

// The lines, or the error number that ended the run.
struct Outcome {
  std::optional<std::vector<frq::EventInfoLine>> lines;
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

template <typename Read>
Outcome Try(Read read) {
  try {
    return Outcome{read(), 0};
  } catch (const frq::RunTimeError& error) {
    return Outcome{std::nullopt, error.number};
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);

  Outcome parsed = Try([&] { return ParseEventInfo(input); });
  if (!parsed.lines && parsed.error != kErrorBadNumber) {
    Finding("event info ended with error " + std::to_string(parsed.error));
  }
  if (parsed.lines && parsed.lines->empty()) Finding("no first line");
  if (parsed.lines) {
    // What a run writes reads back as it was: a one-log node's line, and a line for each log.
    const std::vector<EventInfoLine> one = {{parsed.lines->front().event, ""}};
    std::vector<EventInfoLine> several = *parsed.lines;
    for (size_t i = 0; i < several.size(); ++i) several[i].log = "LOG" + std::to_string(i);
    if (ParseEventInfo(FormatEventInfo(one)) != one) Finding("stored event read back otherwise");
    if (ParseEventInfo(FormatEventInfo(several)) != several) Finding("lines read back otherwise");
  }

  ResetNode({{"LOGEVENT.DAT", std::string(input)}});
  ConfinedPlatform platform;
  Outcome read = Try([&] { return *ReadEventInfo(platform, "LOGEVENT.DAT"); });
  // The reader looks at the first 64 KiB only; a shorter file must read as the text parses.
  if (size < (1 << 16) && !(read == parsed)) Finding("file and text read differently");
  if (parsed.lines) {
    const std::vector<EventInfoLine> one = {{parsed.lines->front().event, ""}};
    RunContext ctx(platform, platform, {});
    Transaction transaction(ctx);
    transaction.Store({StoredFile::kRequired, "", "LOGEVENT.DAT", FormatEventInfo(one)});
    transaction.Commit();
    if (ReadEventInfo(platform, "LOGEVENT.DAT") != one) Finding("written event differs");
    // The commit leaves nothing of its own beside the file.
    if (ReadNode().size() != 1) Finding("the commit left files behind");
  }
  return 0;
}
