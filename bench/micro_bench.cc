// Micro-benchmarks of the two inner loops of a run: reading mailer log lines (line ends, the
// block-wise search for rare texts, the event keys) and rewriting FILES.BBS lines.
#include <benchmark/benchmark.h>

#include <string>

#include "config/settings.h"
#include "filelist/counter_field.h"
#include "filelist/freq_tally.h"
#include "maillog/block_search.h"
#include "maillog/log_line.h"
#include "platform/memory_input_file.h"
#include "platform/text_reader.h"

namespace frq {
namespace {

// Built on the first call and then shared, so every later call returns the same text at no cost.
const std::string& SampleLog() {
  static const std::string log = [] {
    // The blank after \xFE also ends the hex escape; a hex digit right behind it would be read as
    // part of the number.
    const char* kinds[] = {"Incoming call, CONNECT 28800/ARQ/V34/LAPM/V42BIS",
                           "Remote: 2:5020/123.4, Some Node, Moscow",
                           "Requesting UTIL1.ZIP",
                           "ZS UTIL1.ZIP 123456 OK: 2400 cps",
                           "Sending mail packet 0000FFFF.PKT",
                           "\xFE End of call with 2:5020/123.4"};
    std::string text;
    // The size is tested before each line is added, so the text ends with a whole line at or just
    // past 16 MiB.
    for (int i = 0; text.size() < (16 << 20); ++i) {
      char stamp[32];
      // Each line is one second after the one before: i = 3661 gives 01:01:01.
      std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d ", 1 + i / 80000 % 28, 1,
                    i / 3600 % 24, i / 60 % 60, i % 60);
      text += stamp;
      text += kinds[i % 6];
      text += "\r\n";
    }
    return text;
  }();
  return log;
}

// The per-line work of a search in which nothing is fresh.
void BM_SearchLines(benchmark::State& state) {
  // Fetched before the timed loop, so building the sample is not measured.
  const std::string& log = SampleLog();
  for (auto _ : state) {
    // File, reader and search are made anew in each iteration, so every pass reads the whole log
    // from its start.
    MemoryInputFile file(log, FileInfo{});
    TextReader reader(file);
    BlockSearch statistics(kModemStatistics);
    std::string_view line;
    int64_t later = 0;
    EventKeys stored{1300, 0};
    while (reader.NextLine(&line)) {
      // A line the block search claims is skipped before its keys are looked at.
      if (statistics.In(reader, line)) continue;
      if (HasEventKeys(line)) later += IsLater(KeysOf(line), stored);
    }
    // Keeps the compiler from dropping the loop, whose result nothing else uses.
    benchmark::DoNotOptimize(later);
  }
  // Lets the report show a throughput in bytes per second.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
}
BENCHMARK(BM_SearchLines)->Unit(benchmark::kMillisecond);

void BM_UpdateEntryLine(benchmark::State& state) {
  Settings settings;
  FreqTally tally;
  // Counts FILE0.ZIP to FILE148.ZIP before timing starts, so of the lines below FILE7.ZIP is in
  // the tally and OTHER.ZIP is not.
  for (int i = 0; i < 149; ++i) tally.Count("FILE" + std::to_string(i) + ".ZIP");
  const std::string lines[] = {"FILE7.ZIP    [012] A file that was sent",
                               "OTHER.ZIP    [003] A file that was not",
                               "                  | a description line"};
  size_t i = 0;
  for (auto _ : state) {
    // Takes the three lines in turn, so the time reported is an average over the three cases.
    benchmark::DoNotOptimize(UpdateEntryLine(lines[i++ % 3], tally, settings));
  }
}
BENCHMARK(BM_UpdateEntryLine);

}  // namespace
}  // namespace frq

// Expands to main, which has to stand outside the namespaces.
BENCHMARK_MAIN();
