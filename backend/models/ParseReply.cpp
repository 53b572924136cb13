// The JSON reader is instantiated here once for every reply record, so the JSON library stays
// out of the callers' translation units.
#include "backend/models/ParseReply.h"

#include <vector>

#include "backend/models/ChallengeModel.h"
#include "backend/models/GameModel.h"
#include "backend/models/InitialModel.h"
#include "backend/models/KavloModel.h"
#include "backend/models/PersonalModel.h"
#include "backend/models/RankingModel.h"
#include "backend/models/ServerAddressModel.h"
#include "platform/serialization/json.h"

namespace Kavlo::Models {

// The header only declares this template, so callers can link only against the instantiations
// below. Using a type that is not listed compiles in the caller and then fails at link time.
template <class T>
T ParseReply(std::string_view body) {
  return tramzo::serialization::parse_json<T>(body);
}

// One use emits two functions: TRAMZO_REPLY(PenModel) gives ParseReply<PenModel> and
// ParseReply<std::vector<PenModel>>. The last line already ends in a semicolon, so uses need none.
#define TRAMZO_REPLY(Type)                                 \
  template Type ParseReply<Type>(std::string_view);        \
  template std::vector<Type> ParseReply<std::vector<Type>>(std::string_view);

// Add a new reply record here once, with its header included above so that its describe() is
// visible. LocalDataModel is absent because it is not a reply. Names from outside Kavlo::Models
// carry a leading ::, since a bare Models would mean the enclosing namespace.
TRAMZO_REPLY(KavloModel)
TRAMZO_REPLY(::InitialModel)
TRAMZO_REPLY(VersionModel)
TRAMZO_REPLY(LevelUpModel)
TRAMZO_REPLY(PrizeModel)
TRAMZO_REPLY(PrizeItem)
TRAMZO_REPLY(DailyPrizeModel)
TRAMZO_REPLY(RewardModel)
TRAMZO_REPLY(::Models::MedalModel)
TRAMZO_REPLY(::Models::AvatarModel)
TRAMZO_REPLY(::Models::AvatarItemModel)
TRAMZO_REPLY(RankingModel)
TRAMZO_REPLY(EventHistoryModel)
TRAMZO_REPLY(::Models::ChallengeModel)
TRAMZO_REPLY(PersonalModel)
TRAMZO_REPLY(GameInfo)
TRAMZO_REPLY(MiniGameTypeModel)
TRAMZO_REPLY(ProductModel)
TRAMZO_REPLY(ProductItemsModel)
TRAMZO_REPLY(ProductsListModel)
TRAMZO_REPLY(PenModel)
TRAMZO_REPLY(RoomModel)
TRAMZO_REPLY(RoomRulesModel)
TRAMZO_REPLY(MessageModel)
TRAMZO_REPLY(MessageButton)
TRAMZO_REPLY(eventRewardsModel)
TRAMZO_REPLY(GameModel)
TRAMZO_REPLY(SavedMiniGameAverageModel)
TRAMZO_REPLY(UserModel)
TRAMZO_REPLY(InfoModel)
TRAMZO_REPLY(ConfigModel)
TRAMZO_REPLY(RemoteConfigModel)
TRAMZO_REPLY(::Project::Common::Models::ServerAddressModel)

#undef TRAMZO_REPLY

}  // namespace Kavlo::Models
