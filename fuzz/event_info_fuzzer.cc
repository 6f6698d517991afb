// Fuzz target: the event info file. The text is parsed as it stands and read through the test
// double; both must agree, only error 106 may end the run, and keys a commit stores read back
// the same.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "context/run_context.h"
#include "filelist/transaction.h"
#include "fuzz_node.h"
#include "maillog/event_info.h"
#include "platform/run_end.h"

namespace {

// The keys, or the error number that ended the run.
struct Outcome {
  std::optional<frq::EventKeys> keys;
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
  if (!parsed.keys && parsed.error != kErrorBadNumber) {
    Finding("event info ended with error " + std::to_string(parsed.error));
  }
  if (parsed.keys && ParseEventInfo(FormatEventInfo(*parsed.keys)) != *parsed.keys) {
    Finding("stored keys read back differently");
  }

  ResetNode({{"LOGEVENT.DAT", std::string(input)}});
  ConfinedPlatform platform;
  Outcome read = Try([&] { return *ReadEventInfo(platform, "LOGEVENT.DAT"); });
  // The reader looks at the first 64 KiB only; a shorter file must read as the text parses.
  if (size < (1 << 16) && !(read == parsed)) Finding("file and text read differently");
  if (parsed.keys) {
    RunContext ctx(platform, platform, {});
    Transaction transaction(ctx);
    transaction.Store({StoredFile::kRequired, "", "LOGEVENT.DAT", FormatEventInfo(*parsed.keys)});
    transaction.Commit();
    if (ReadEventInfo(platform, "LOGEVENT.DAT") != parsed.keys) Finding("written keys differ");
    // The commit leaves nothing of its own beside the file.
    if (ReadNode().size() != 1) Finding("the commit left files behind");
  }
  return 0;
}
