// Feeds arbitrary bytes to the reply reader as the reply records with the most nesting.
// Malformed or mistyped replies must raise ParseError and nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "backend/models/InitialModel.h"
#include "backend/models/KavloModel.h"
#include "backend/models/ParseReply.h"
#include "backend/models/PersonalModel.h"
#include "backend/models/RankingModel.h"
#include "platform/serialization/parse_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Kavlo::Models;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto attempt = [&](auto parse) {
    try {
      parse();
    } catch (const tramzo::serialization::ParseError&) {
    }
  };
  attempt([&] { ParseReply<InitialModel>(text); });
  attempt([&] { ParseReply<std::vector<EventHistoryModel>>(text); });
  attempt([&] { ParseReply<PersonalModel>(text); });
  attempt([&] { ParseReply<KavloModel>(text); });
  return 0;
}
