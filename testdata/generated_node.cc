// A generated node with its mailer log and event info file.
#include "testdata/generated_node.h"

#include <stdexcept>

#include "testdata/shapes.h"

namespace frq::testdata {

GeneratedNode WriteGeneratedNode(const std::string& root, const GeneratedNodeOptions& options) {
  NodeWriter node(root);
  const std::vector<Area> areas = WriteTrafficAreas(node, options.areas);
  std::unique_ptr<LogShape> shape =
      MakeShape(options.shape, ShapeFor{options.areas.seed, options.log_size, &areas});
  if (shape == nullptr) throw std::invalid_argument("no log shape is called " + options.shape);

  FileSink sink(node.PathOf("T-MAIL.LOG"));
  LogWriter log(sink, LogOptions{.size_limit = options.log_size, .new_tail = options.new_tail});
  WriteUntilFull(*shape, log);
  sink.Close();

  GeneratedNode written{log.counts(), log.deliveries().counted(), log.deliveries().total(),
                        std::nullopt};
  if (!options.event_info) {
    node.Remove("LOGEVENT.DAT");
    return written;
  }
  // With no event line before the tail, the pair 0 0 makes the first event line fresh.
  written.stored = log.EventToStore();
  const EventMark mark = written.stored.value_or(EventMark{});
  node.File("LOGEVENT.DAT", EventInfoText(mark));
  return written;
}

}  // namespace frq::testdata
