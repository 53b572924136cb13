// ./tramzo bench session-save: a whole save of a session with a full catalogue (50 products,
// 30 pens, 20 rooms, 100 ranking users, 200 avatar items): XML text, temporary file,
// flush to storage, rename. Headline: the median save.
#include "bench/session/session_bench.h"
#include "platform/serialization/atomic_file.h"

int main() {
  using namespace tramzo::bench;
  Kavlo::Helpers::GameData::path = benchFolder() / "data.xml";
  const auto session = tramzo::samples::sampleSession();

  std::size_t bytes = 0;
  const auto text = timeIt(200, [&] { bytes = session.ToXml().size(); });
  const std::string prepared = session.ToXml();
  const auto flush = timeIt(200, [&] {
    tramzo::serialization::replace_file_atomically(Kavlo::Helpers::GameData::path, prepared);
  });
  const auto save = timeIt(200, [&] { session.Save(); });

  std::printf("session-save file: %zu bytes\n", bytes);
  report("session-save", "xml text", text.median, "ms");
  report("session-save", "write, flush and rename", flush.median, "ms");
  report("session-save", "p95", save.p95, "ms");
  report("session-save", "best", save.best, "ms");
  report("session-save", "", save.median, "ms");
}
