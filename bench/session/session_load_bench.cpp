// ./tramzo bench session-load: reading back a session with a full catalogue (50 products,
// 30 pens, 20 rooms, 100 ranking users, 200 avatar items) from its file, as the first use
// of the session does. Headline: the median load.
#include <cstdlib>

#include "bench/session/session_bench.h"
#include "platform/serialization/atomic_file.h"

int main() {
  using namespace tramzo::bench;
  using Kavlo::Helpers::GameData;
  GameData::path = benchFolder() / "data-load.xml";
  const auto session = tramzo::samples::sampleSession();
  session.Save();
  const auto text = tramzo::serialization::read_whole_file(GameData::path);

  const auto parse = timeIt(200, [&] {
    if (GameData::FromXml(text).user.coin != session.user.coin) std::abort();
  });
  const auto load = timeIt(200, [&] {
    if (GameData::Load().RankingAll.best.size() != session.RankingAll.best.size()) std::abort();
  });

  std::printf("session-load file: %zu bytes\n", text.size());
  report("session-load", "xml parse", parse.median, "ms");
  report("session-load", "p95", load.p95, "ms");
  report("session-load", "", load.median, "ms");
}
