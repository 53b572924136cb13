// Feeds arbitrary bytes to the session-file reader. Bad files must raise ParseError and
// nothing else; a file that is read must write back to a text that reads to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/session/GameData.h"
#include "platform/serialization/parse_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kavlo::Helpers::GameData;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const auto written = GameData::FromXml(text).ToXml();
    if (GameData::FromXml(written).ToXml() != written) std::abort();
  } catch (const tramzo::serialization::ParseError&) {
  }
  return 0;
}
