// Fuzz target: the control file. Every line goes through ParseCtlLine and ApplyCtlKey, the
// lines through CtlReading, and the whole input is read as FRQTALLY.CTL by ReadCtl through the
// test double.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/control_file.h"
#include "config/ctl_reading.h"
#include "context/run_context.h"
#include "fuzz_node.h"
#include "platform/run_end.h"
#include "platform/text_reader.h"
#include "run/read_ctl.h"

namespace frq::fuzz {
namespace {

// Checks one parsed line against its source: the key is a single upper-case word, and the value is
// a view into raw itself, not into a copy that could be gone.
void CheckLine(std::string_view raw, const CtlLine& line) {
  if (line.key.empty() || line.key.find_first_of(" \t") != std::string::npos) Finding("bad key");
  for (char c : line.key) {
    if (c >= 'a' && c <= 'z') Finding("key not upper-cased");
  }
  const char* begin = raw.data();
  // An empty value may point anywhere, so only a value with text has its bounds compared with
  // those of the line.
  if (!line.value.empty() &&
      (line.value.data() < begin || line.value.data() + line.value.size() > begin + raw.size())) {
    Finding("value is not a part of the line");
  }
  if (!line.value.empty() &&
      (line.value[0] == ' ' || line.value[0] == '\t' || line.value[0] == ';')) {
    Finding("value starts with a blank, a tab or a comment");
  }
}

// Holds for the settings filled line by line through ApplyCtlKey as well as for those that ReadCtl
// loads.
void CheckSettings(const Settings& settings) {
  for (const std::string* path :
       {&settings.event_info_file, &settings.freq_dirslist, &settings.magic_names_list}) {
    if (path->find_first_of(" \t") != std::string::npos) Finding("path setting holds a gap");
  }
  for (const std::string& log : settings.log_files) {
    if (log.empty() || log.find_first_of(" \t") != std::string::npos) Finding("bad log setting");
  }
  if (settings.dl_counter_mask.size() > kTemplateMax ||
      settings.zero_cliche.size() > kTemplateMax) {
    Finding("template longer than its maximum");
  }
  for (const auto& [letter, directory] : settings.drives) {
    if (letter < 'A' || letter > 'Z' || directory.empty()) Finding("bad drive mapping");
  }
}

}  // namespace
}  // namespace frq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace frq;
  using namespace frq::fuzz;
  std::string_view input(reinterpret_cast<const char*>(data), size);

  // Two separate results: ApplyCtlKey fills this one, while CtlReading fills the other, so neither
  // way of reading affects the other.
  Settings settings;
  Settings read;
  CtlReading reading(&read);
  for (std::string_view raw : Split(input, '\n', SIZE_MAX)) {
    // Split cuts at LF alone, so the CR of a CR LF line end is still there.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    for (const CtlFinding& finding : reading.Take(raw).findings) {
      if (finding.text.empty()) Finding("a finding without a text");
    }
    std::optional<CtlLine> line = ParseCtlLine(raw);
    if (!line) continue;
    CheckLine(raw, *line);
    ApplyCtlKey(*line, &settings);
  }
  reading.Finish();
  CheckSettings(settings);
  // The result is dropped: the call is made to see that the report can be built from whatever
  // settings came out.
  SettingsReportLines(settings);

  // The node must be reset before the platform is used, so that no file of an earlier input is
  // left in it.
  ResetNode({{kControlFileName, std::string(input)}});
  ConfinedPlatform platform;
  {
    // The inner block destroys the context before the transcript is checked below.
    RunContext ctx(platform, platform, {});
    ctx.log.Open(ctx.paths.ResolveIn("", "FRQTALLY.LOG"));
    try {
      ReadCtl(ctx);
      CheckSettings(ctx.settings);
      // Forced on, so that the report is tried with this setting whatever the input says.
      ctx.settings.extra_info_to_log = true;
      SettingsReport(ctx);
    } catch (const EndRunSignal& end) {
      // A refused control file may end the run, but with code 4 alone. A RunTimeError is accepted
      // too; any other exception escapes and counts as a crash.
      if (end.code != 4) Finding("ReadCtl ended with exit code " + std::to_string(end.code));
    } catch (const RunTimeError&) {
    }
  }
  CheckConsole(platform.transcript);
  return 0;
}
