#pragma once
// Every request the game makes to its back end, in one place: path, method, token rule, form
// fields and reply record. Each call makes a WebServiceController, fills its form, and sends it
// from `host`; the caller keeps the returned controller only to Abort it. Query values are
// percent-encoded, so typed text arrives at the server exactly as typed. Calls that change the
// economy carry an idempotency key, the same on every attempt, so a retry never pays twice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/controllers/WebServiceController.h"
#include "backend/models/AvatarModel.h"
#include "backend/models/ChallengeModel.h"
#include "backend/models/InitialModel.h"
#include "backend/models/KavloModel.h"
#include "backend/models/MiniGameTypeModel.h"
#include "backend/models/PersonalModel.h"
#include "backend/models/PrizeModel.h"
#include "backend/models/RankingModel.h"
#include "backend/models/UserModel.h"

namespace Kavlo::Api {

struct Endpoint {
  std::string_view path;    // without the query
  std::string_view method;  // "GET", "POST" or "PUT"
  bool needToken = true;
  bool changesEconomy = false;  // sent with an idempotency key
};

namespace Endpoints {
inline constexpr Endpoint CreateAccount{"/user_management/create_account/", "POST", false};
inline constexpr Endpoint Initial{"/app/v2/initial/", "GET"};
inline constexpr Endpoint LastVersion{"/app/get_last_version/", "GET", false};
inline constexpr Endpoint UserRank{"/user_management/get_user_rank/", "GET"};
inline constexpr Endpoint LevelUp{"/user_management/level_up/", "GET", true, true};
inline constexpr Endpoint Prize{"/app/get_prize/", "PUT", true, true};
inline constexpr Endpoint FreeCoin{"/user_management/earn_free_coin/", "PUT", true, true};
inline constexpr Endpoint VideoCoin{"/user_management/earn_coin_with_video/", "PUT", true, true};
inline constexpr Endpoint BuyItem{"/item/buy_item/", "POST", true, true};
inline constexpr Endpoint ChargePencil{"/item/charge_pencil/", "POST", true, true};
inline constexpr Endpoint SetPencil{"/item/set_pencil/", "POST"};
inline constexpr Endpoint SetAvatarItem{"/item/set_avatar/", "POST"};
inline constexpr Endpoint ComposeAvatar{"/avatar/set_avatar/", "POST"};
inline constexpr Endpoint BuyAvatarPart{"/avatar/buy_item/", "POST", true, true};
inline constexpr Endpoint RankingList{"/user_management/ranking_list/", "GET"};
inline constexpr Endpoint RankingHistory{"/event/ranking_history/", "GET"};
inline constexpr Endpoint ChallengeInfo{"/event/get_challenge_info/", "GET"};
inline constexpr Endpoint StartChallenge{"/event/start_challenge/", "POST", true, true};
inline constexpr Endpoint Profile{"/user_management/profile/", "GET"};
inline constexpr Endpoint SearchUsers{"/user_management/search_in_users/", "GET"};
inline constexpr Endpoint ChangeUserInfo{"/user_management/change_user_info/", "POST"};
inline constexpr Endpoint ChangeUserInfoOld{"/user_management/change_user_info_old/", "PUT"};
inline constexpr Endpoint SetUsername{"/user_management/set_username/", "PUT", true, true};
inline constexpr Endpoint SetPassword{"/user_management/set_password/", "PUT"};
inline constexpr Endpoint Login{"/user_management/login/", "PUT"};
inline constexpr Endpoint SendEmailCode{"/user_management/email/send/", "POST"};
inline constexpr Endpoint SendSmsCode{"/user_management/sms/send/", "POST"};
inline constexpr Endpoint VerifyCode{"/user_management/code/verify/", "POST", true, true};
inline constexpr Endpoint ForgetPasswordSendCode{"/user_management/forget_password_send_code/", "PUT", false};
inline constexpr Endpoint ForgetPasswordChange{"/user_management/forget_password_change/", "PUT", false};
inline constexpr Endpoint SetInviter{"/api/set_inviter/", "POST", true, true};
inline constexpr Endpoint SubmitUserBehavior{"/app/submit_user_behavior/", "POST"};
inline constexpr Endpoint StartMiniGame{"/mini_game/start/", "POST", true, true};
}  // namespace Endpoints

template <class T>
using Call = std::shared_ptr<Controllers::WebServiceController<T>>;
template <class T>
using Success = typename Controllers::WebServiceController<T>::OnSuccess;
// The error callback is the same for every reply record.
using Failure = std::function<void(std::int64_t code, std::string error, std::optional<Models::KavloModel> data)>;

// "?name=value" with the value percent-encoded.
std::string Query(std::string_view name, std::string_view value);

// Sends `endpoint` with `query` appended to its path and `form` as its form.
template <class T>
Call<T> Send(engine::Component* host, const Endpoint& endpoint, std::string query, Controllers::WebForm form,
             Success<T> onSuccess, Failure onError) {
  auto call = Controllers::WebServiceController<T>::Create();
  call->data = std::move(form);
  if (endpoint.changesEconomy) call->idempotencyKey = Controllers::web_detail::NewIdempotencyKey();
  call->Request(host, std::string(endpoint.path) + query, std::string(endpoint.method), endpoint.needToken,
                std::move(onSuccess), std::move(onError));
  return call;
}

// The avatar's parts as the avatar editor sends them: each part's chosen number and colour.
// Glasses or moustache at 0 are not worn and not sent; an empty colour is not sent.
struct AvatarComposition {
  std::int32_t brain = 0, eye = 0, glass = 0, mustache = 0, mouth = 0;
  std::string brainColor, eyeColor, glassColor, mustacheColor, mouthColor;
};

// The typed calls, in the order of the back end's endpoint list.
struct ServerApi {
  using Host = engine::Component*;

  static Call<Models::UserModel> CreateAccount(Host, Success<Models::UserModel>, Failure);
  static Call<::InitialModel> GetInitialData(Host, const std::string& appVersion, Success<::InitialModel>, Failure);
  static Call<Models::VersionModel> GetLastVersion(Host, const std::string& currentVersion,
                                                   Success<Models::VersionModel>, Failure);
  static Call<Models::UserModel> GetUserRank(Host, Success<Models::UserModel>, Failure);
  static Call<Models::LevelUpModel> LevelUp(Host, Success<Models::LevelUpModel>, Failure);
  static Call<Models::PrizeModel> GetPrize(Host, const std::string& code, Success<Models::PrizeModel>, Failure);
  static Call<Models::DailyPrizeModel> EarnFreeCoin(Host, Success<Models::DailyPrizeModel>, Failure);
  static Call<Models::DailyPrizeModel> EarnCoinWithVideo(Host, Success<Models::DailyPrizeModel>, Failure);
  // `marketPlace` is "bazar" or "myket".
  static Call<Models::UserModel> ValidateStorePurchase(Host, const std::string& productId,
                                                       const std::string& purchaseToken,
                                                       const std::string& marketPlace, Success<Models::UserModel>,
                                                       Failure);
  static Call<Models::KavloModel> BuyItemWithCoins(Host, std::int32_t itemId, Success<Models::KavloModel>, Failure);
  static Call<Models::KavloModel> ChargePencil(Host, std::int32_t itemId, Success<Models::KavloModel>, Failure);
  static Call<Models::KavloModel> SetPencil(Host, std::int32_t itemId, Success<Models::KavloModel>, Failure);
  static Call<Models::KavloModel> SetAvatarItem(Host, std::int32_t itemId, Success<Models::KavloModel>, Failure);
  static Call<::Models::AvatarModel> ComposeAvatar(Host, const AvatarComposition& avatar,
                                                   Success<::Models::AvatarModel>, Failure);
  static Call<::Models::AvatarModel> BuyAvatarPart(Host, std::int32_t item, Success<::Models::AvatarModel>, Failure);
  // `rankingType` is "bests" or "weekly".
  static Call<Models::RankingModel> GetRankingList(Host, const std::string& rankingType,
                                                   Success<Models::RankingModel>, Failure);
  static Call<std::vector<Models::EventHistoryModel>> GetRankingHistory(
      Host, Success<std::vector<Models::EventHistoryModel>>, Failure);
  static Call<::Models::ChallengeModel> GetChallengeInfo(Host, Success<::Models::ChallengeModel>, Failure);
  // Counts a try of the current challenge at the fee the player was shown; the reply is the
  // challenge with the new standing (402: too few coins, 409: the fee has changed).
  static Call<::Models::ChallengeModel> StartChallenge(Host, std::int32_t fee, Success<::Models::ChallengeModel>,
                                                       Failure);
  static Call<Models::PersonalModel> GetProfile(Host, std::int32_t targetUserId, Success<Models::PersonalModel>,
                                                Failure);
  static Call<std::vector<Models::UserModel>> SearchUsers(Host, const std::string& searchText,
                                                          Success<std::vector<Models::UserModel>>, Failure);
  // `fields`: the caller's pairs ("insta_id", "age_range").
  static Call<Models::KavloModel> ChangeUserInfo(Host, Controllers::WebForm fields, Success<Models::KavloModel>,
                                                 Failure);
  // Each value is the chosen list index.
  static Call<Models::UserModel> ChangeUserInfoOld(Host, std::int32_t gender, std::int32_t education,
                                                   std::int32_t province, std::int32_t ageRange,
                                                   Success<Models::UserModel>, Failure);
  // `fieldName` is the one the user-name form names.
  static Call<Models::UserModel> SetUsername(Host, const std::string& fieldName, const std::string& username,
                                             Success<Models::UserModel>, Failure);
  // `currentPassword` only when the player has one; `fieldName` as the form names it.
  static Call<Models::UserModel> SetPassword(Host, const std::string& newPassword,
                                             const std::optional<std::string>& currentPassword,
                                             Success<Models::UserModel>, Failure,
                                             const std::string& fieldName = "new_password");
  static Call<Models::UserModel> Login(Host, const std::string& identifier, const std::string& password,
                                       Success<Models::UserModel>, Failure);
  static Call<Models::UserModel> SendEmailCode(Host, const std::string& email, Success<Models::UserModel>, Failure);
  static Call<Models::UserModel> SendSmsCode(Host, const std::string& mobile, Success<Models::UserModel>, Failure);
  // Exactly one of `email` and `mobile` names the address the code was sent to.
  static Call<Models::UserModel> VerifyCode(Host, std::int32_t code, const std::optional<std::string>& email,
                                            const std::optional<std::string>& mobile, Success<Models::UserModel>,
                                            Failure);
  static Call<Models::KavloModel> ForgetPasswordSendCode(Host, const std::string& identifier,
                                                         Success<Models::KavloModel>, Failure);
  static Call<Models::UserModel> ForgetPasswordChange(Host, const std::string& code, const std::string& identifier,
                                                      const std::string& password, Success<Models::UserModel>,
                                                      Failure);
  static Call<Models::UserModel> SetInviter(Host, const std::string& code, Success<Models::UserModel>, Failure);
  static Call<Models::KavloModel> SubmitUserBehavior(Host, const std::string& eventMain,
                                                     const std::optional<std::string>& eventDetail,
                                                     std::int32_t clientCoin, Success<Models::KavloModel>, Failure);
  // Starts a mini-game at the price the player was shown (`cost`, 0 for a free start); the reply
  // is the kind as the player now has it (its lock and tries).
  static Call<Models::MiniGameTypeModel> StartMiniGame(Host, std::int32_t miniGameId, std::int32_t cost,
                                                       Success<Models::MiniGameTypeModel>, Failure);
};

}  // namespace Kavlo::Api
