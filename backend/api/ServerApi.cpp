/*
 * Turns typed game requests into calls of Send, which gets the host, an endpoint, a query string,
 * a form and the two callbacks. The methods differ mainly in where their arguments go: into the
 * query through Query(), into a form through Form() or ItemForm(), or into a form filled by hand.
 * The model named in Send<...> matches the one the success callback takes. Requests without fields
 * pass an empty query and {} for the form. No state is kept here between calls, so a flow of
 * several steps has to carry its own values along.
 */
#include "backend/api/ServerApi.h"

namespace Kavlo::Api {

using Controllers::WebForm;
using namespace Models;
namespace E = Endpoints;

// Only the value is percent-encoded, so the name must already be fit for a URL. The result holds
// one pair and begins with "?", so it can't be appended to a query that has already begun:
// Query("event", "weekly") gives "?event=weekly".
std::string Query(std::string_view name, std::string_view value) {
  return "?" + std::string(name) + "=" + Controllers::PercentEncode(value);
}

namespace {

// Adds the fields in the order listed. The values are text; numbers go through ItemForm() or a
// form filled by hand, which pass integers to AddField directly.
WebForm Form(std::initializer_list<std::pair<const char*, std::string>> fields) {
  WebForm form;
  for (const auto& [name, value] : fields) form.AddField(name, value);
  return form;
}

// A form with a single integer field. The field name is a parameter because it differs between
// requests: "item_id" for pencils, "item" for an avatar part, "fee" for a challenge.
WebForm ItemForm(const char* name, std::int32_t id) {
  WebForm form;
  form.AddField(name, id);
  return form;
}

}  // namespace

// Sends no player details. The user in the reply carries the token that the welcome screen stores
// in the session.
Call<UserModel> ServerApi::CreateAccount(Host host, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::CreateAccount, "", {}, std::move(ok), std::move(fail));
}

Call<::InitialModel> ServerApi::GetInitialData(Host host, const std::string& appVersion, Success<::InitialModel> ok,
                                               Failure fail) {
  return Send<::InitialModel>(host, E::Initial, Query("app_version", appVersion), {}, std::move(ok), std::move(fail));
}

// The version is named "current_version" here but "app_version" in GetInitialData(), so the two
// queries are not interchangeable.
Call<VersionModel> ServerApi::GetLastVersion(Host host, const std::string& currentVersion, Success<VersionModel> ok,
                                             Failure fail) {
  return Send<VersionModel>(host, E::LastVersion, Query("current_version", currentVersion), {}, std::move(ok),
                            std::move(fail));
}

Call<UserModel> ServerApi::GetUserRank(Host host, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::UserRank, "", {}, std::move(ok), std::move(fail));
}

Call<LevelUpModel> ServerApi::LevelUp(Host host, Success<LevelUpModel> ok, Failure fail) {
  return Send<LevelUpModel>(host, E::LevelUp, "", {}, std::move(ok), std::move(fail));
}

// The code stays text all the way, so leading zeros are kept: "0042" is not shortened to 42.
Call<PrizeModel> ServerApi::GetPrize(Host host, const std::string& code, Success<PrizeModel> ok, Failure fail) {
  return Send<PrizeModel>(host, E::Prize, "", Form({{"code", code}}), std::move(ok), std::move(fail));
}

Call<DailyPrizeModel> ServerApi::EarnFreeCoin(Host host, Success<DailyPrizeModel> ok, Failure fail) {
  return Send<DailyPrizeModel>(host, E::FreeCoin, "", {}, std::move(ok), std::move(fail));
}

// Differs from EarnFreeCoin() only in the endpoint. The reply type is the same, so one success
// handler can serve both.
Call<DailyPrizeModel> ServerApi::EarnCoinWithVideo(Host host, Success<DailyPrizeModel> ok, Failure fail) {
  return Send<DailyPrizeModel>(host, E::VideoCoin, "", {}, std::move(ok), std::move(fail));
}

// Shares the BuyItem endpoint with BuyItemWithCoins(), but the form differs: here item_id is a
// text product id, and purchase_token and market_place come with it. The reply is read as a
// UserModel, not as a KavloModel.
Call<UserModel> ServerApi::ValidateStorePurchase(Host host, const std::string& productId,
                                                 const std::string& purchaseToken, const std::string& marketPlace,
                                                 Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::BuyItem, "",
                         Form({{"item_id", productId}, {"purchase_token", purchaseToken}, {"market_place", marketPlace}}),
                         std::move(ok), std::move(fail));
}

// The coin purchase sends a numeric item_id and nothing else to the endpoint that
// ValidateStorePurchase() also uses, so the set of fields is what tells the two requests apart.
Call<KavloModel> ServerApi::BuyItemWithCoins(Host host, std::int32_t itemId, Success<KavloModel> ok, Failure fail) {
  return Send<KavloModel>(host, E::BuyItem, "", ItemForm("item_id", itemId), std::move(ok), std::move(fail));
}

// ChargePencil, SetPencil and SetAvatarItem send the same single item_id field, so the endpoint
// alone tells what is to be done with the item.
Call<KavloModel> ServerApi::ChargePencil(Host host, std::int32_t itemId, Success<KavloModel> ok, Failure fail) {
  return Send<KavloModel>(host, E::ChargePencil, "", ItemForm("item_id", itemId), std::move(ok), std::move(fail));
}

Call<KavloModel> ServerApi::SetPencil(Host host, std::int32_t itemId, Success<KavloModel> ok, Failure fail) {
  return Send<KavloModel>(host, E::SetPencil, "", ItemForm("item_id", itemId), std::move(ok), std::move(fail));
}

Call<KavloModel> ServerApi::SetAvatarItem(Host host, std::int32_t itemId, Success<KavloModel> ok, Failure fail) {
  return Send<KavloModel>(host, E::SetAvatarItem, "", ItemForm("item_id", itemId), std::move(ok), std::move(fail));
}

// The leading :: matters: inside Kavlo a plain Models means Kavlo::Models, while this AvatarModel
// comes from the global Models namespace.
Call<::Models::AvatarModel> ServerApi::ComposeAvatar(Host host, const AvatarComposition& a,
                                                     Success<::Models::AvatarModel> ok, Failure fail) {
  WebForm form;
  // Each row pairs a field name with the chosen number and a pointer to its color text. The
  // pointers refer into a, so the table must not outlive this call.
  const std::pair<const char*, std::pair<std::int32_t, const std::string*>> parts[] = {
      {"brain", {a.brain, &a.brainColor}}, {"eye", {a.eye, &a.eyeColor}}, {"glass", {a.glass, &a.glassColor}},
      {"mustache", {a.mustache, &a.mustacheColor}}, {"mouth", {a.mouth, &a.mouthColor}}};
  for (const auto& [part, choice] : parts) {
    // Glasses and moustache may be left off (0); the other parts are always worn.
    const bool optional = std::string_view(part) == "glass" || std::string_view(part) == "mustache";
    // With glass 0 and mouth 0, the form gets no "glass" field but does get "mouth" as 0.
    if (!optional || choice.first != 0) form.AddField(part, choice.first);
    // The color field takes its name from the part, as in "eye_color", and is left out when the
    // text is empty. This test looks at the color alone, apart from the part's number.
    if (!choice.second->empty()) form.AddField(std::string(part) + "_color", *choice.second);
  }
  return Send<::Models::AvatarModel>(host, E::ComposeAvatar, "", std::move(form), std::move(ok), std::move(fail));
}

// The field is named "item" here, not "item_id" as in SetAvatarItem(), and the reply is an avatar
// model like that of ComposeAvatar().
Call<::Models::AvatarModel> ServerApi::BuyAvatarPart(Host host, std::int32_t item, Success<::Models::AvatarModel> ok,
                                                     Failure fail) {
  return Send<::Models::AvatarModel>(host, E::BuyAvatarPart, "", ItemForm("item", item), std::move(ok),
                                     std::move(fail));
}

Call<RankingModel> ServerApi::GetRankingList(Host host, const std::string& rankingType, Success<RankingModel> ok,
                                             Failure fail) {
  // The ranking type is the whole query, with no name in front: "weekly" gives "?weekly". Query()
  // would add a name and "=", so the text is put together here.
  return Send<RankingModel>(host, E::RankingList, "?" + Controllers::PercentEncode(rankingType), {}, std::move(ok),
                            std::move(fail));
}

Call<std::vector<EventHistoryModel>> ServerApi::GetRankingHistory(Host host, Success<std::vector<EventHistoryModel>> ok,
                                                                  Failure fail) {
  // The event is fixed to "weekly", so this method can't ask for the history of another event.
  return Send<std::vector<EventHistoryModel>>(host, E::RankingHistory, Query("event", "weekly"), {}, std::move(ok),
                                              std::move(fail));
}

Call<::Models::ChallengeModel> ServerApi::GetChallengeInfo(Host host, Success<::Models::ChallengeModel> ok,
                                                           Failure fail) {
  return Send<::Models::ChallengeModel>(host, E::ChallengeInfo, "", {}, std::move(ok), std::move(fail));
}

// Replies with the same model as GetChallengeInfo(), so a screen can refresh itself from either
// answer.
Call<::Models::ChallengeModel> ServerApi::StartChallenge(Host host, std::int32_t fee,
                                                         Success<::Models::ChallengeModel> ok, Failure fail) {
  return Send<::Models::ChallengeModel>(host, E::StartChallenge, "", ItemForm("fee", fee), std::move(ok),
                                        std::move(fail));
}

Call<PersonalModel> ServerApi::GetProfile(Host host, std::int32_t targetUserId, Success<PersonalModel> ok,
                                          Failure fail) {
  // Query() takes text, so the id is written in decimal first: 42 gives "?target_user_id=42".
  return Send<PersonalModel>(host, E::Profile, Query("target_user_id", std::to_string(targetUserId)), {},
                             std::move(ok), std::move(fail));
}

// The text can hold spaces, "&" or letters outside ASCII; the encoding in Query() keeps them
// inside the one search value.
Call<std::vector<UserModel>> ServerApi::SearchUsers(Host host, const std::string& searchText,
                                                    Success<std::vector<UserModel>> ok, Failure fail) {
  return Send<std::vector<UserModel>>(host, E::SearchUsers, Query("search", searchText), {}, std::move(ok),
                                      std::move(fail));
}

// The caller fills the form and so decides which fields are sent. It is taken by value and moved
// on, so a caller that is done with its form can move it in.
Call<KavloModel> ServerApi::ChangeUserInfo(Host host, WebForm fields, Success<KavloModel> ok, Failure fail) {
  return Send<KavloModel>(host, E::ChangeUserInfo, "", std::move(fields), std::move(ok), std::move(fail));
}

// Unlike ChangeUserInfo(), the set of fields is fixed: the four numbers are sent on every call,
// zeros included, so a caller changing one of them has to supply the other three as well.
Call<UserModel> ServerApi::ChangeUserInfoOld(Host host, std::int32_t gender, std::int32_t education,
                                             std::int32_t province, std::int32_t ageRange, Success<UserModel> ok,
                                             Failure fail) {
  WebForm form;
  form.AddField("gender", gender);
  form.AddField("education", education);
  form.AddField("province", province);
  form.AddField("age_range", ageRange);
  return Send<UserModel>(host, E::ChangeUserInfoOld, "", std::move(form), std::move(ok), std::move(fail));
}

Call<UserModel> ServerApi::SetUsername(Host host, const std::string& fieldName, const std::string& username,
                                       Success<UserModel> ok, Failure fail) {
  // The field name comes from the caller. The pointer from c_str() stays valid while the form is
  // built, because fieldName lives until this method returns.
  return Send<UserModel>(host, E::SetUsername, "", Form({{fieldName.c_str(), username}}), std::move(ok),
                         std::move(fail));
}

Call<UserModel> ServerApi::SetPassword(Host host, const std::string& newPassword,
                                       const std::optional<std::string>& currentPassword, Success<UserModel> ok,
                                       Failure fail, const std::string& fieldName) {
  WebForm form;
  form.AddField(fieldName, newPassword);
  // An absent current password leaves the field out; one that is present but empty is still sent.
  // The new password goes under the name the caller gives.
  if (currentPassword) form.AddField("current_password", *currentPassword);
  return Send<UserModel>(host, E::SetPassword, "", std::move(form), std::move(ok), std::move(fail));
}

// Both values travel as form fields and not in the query, so the password does not become part of
// the request's URL.
Call<UserModel> ServerApi::Login(Host host, const std::string& identifier, const std::string& password,
                                 Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::Login, "", Form({{"identifier", identifier}, {"password", password}}),
                         std::move(ok), std::move(fail));
}

// Matches SendSmsCode() except for the endpoint and the address field, "email" here and "mobile"
// there; both send the same fixed validation_type.
Call<UserModel> ServerApi::SendEmailCode(Host host, const std::string& email, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::SendEmailCode, "", Form({{"email", email}, {"validation_type", "0"}}),
                         std::move(ok), std::move(fail));
}

Call<UserModel> ServerApi::SendSmsCode(Host host, const std::string& mobile, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::SendSmsCode, "", Form({{"mobile", mobile}, {"validation_type", "0"}}),
                         std::move(ok), std::move(fail));
}

Call<UserModel> ServerApi::VerifyCode(Host host, std::int32_t code, const std::optional<std::string>& email,
                                      const std::optional<std::string>& mobile, Success<UserModel> ok, Failure fail) {
  // The two flags are equal when both addresses are given or when neither is, so this one test
  // lets through exactly one address. The exception goes straight to the caller before a request
  // is made, and the fail callback is not called.
  if (email.has_value() == mobile.has_value())
    throw std::invalid_argument("VerifyCode names the code's address: an e-mail address or a mobile number");
  WebForm form;
  form.AddField("code", code);
  if (email) form.AddField("email", *email);
  if (mobile) form.AddField("mobile", *mobile);
  return Send<UserModel>(host, E::VerifyCode, "", std::move(form), std::move(ok), std::move(fail));
}

Call<KavloModel> ServerApi::ForgetPasswordSendCode(Host host, const std::string& identifier, Success<KavloModel> ok,
                                                   Failure fail) {
  return Send<KavloModel>(host, E::ForgetPasswordSendCode, "", Form({{"identifier", identifier}}), std::move(ok),
                          std::move(fail));
}

// The identifier given to ForgetPasswordSendCode() is not remembered here, so the caller has to
// keep it and pass it again with the code and the new password.
Call<UserModel> ServerApi::ForgetPasswordChange(Host host, const std::string& code, const std::string& identifier,
                                                const std::string& password, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::ForgetPasswordChange, "",
                         Form({{"code", code}, {"identifier", identifier}, {"password", password}}), std::move(ok),
                         std::move(fail));
}

Call<UserModel> ServerApi::SetInviter(Host host, const std::string& code, Success<UserModel> ok, Failure fail) {
  return Send<UserModel>(host, E::SetInviter, "", Form({{"code", code}}), std::move(ok), std::move(fail));
}

Call<KavloModel> ServerApi::SubmitUserBehavior(Host host, const std::string& eventMain,
                                               const std::optional<std::string>& eventDetail, std::int32_t clientCoin,
                                               Success<KavloModel> ok, Failure fail) {
  WebForm form;
  form.AddField("event_main", eventMain);
  // An absent detail sends no event_detail field, while an empty one that is present is still
  // sent. The coin count goes along in both cases.
  if (eventDetail) form.AddField("event_detail", *eventDetail);
  form.AddField("client_coin", clientCoin);
  return Send<KavloModel>(host, E::SubmitUserBehavior, "", std::move(form), std::move(ok), std::move(fail));
}

Call<MiniGameTypeModel> ServerApi::StartMiniGame(Host host, std::int32_t miniGameId, std::int32_t cost,
                                                 Success<MiniGameTypeModel> ok, Failure fail) {
  // Two integer fields are one more than ItemForm() holds, so this form is filled by hand.
  WebForm form;
  form.AddField("mini_game_id", miniGameId);
  form.AddField("cost", cost);
  return Send<MiniGameTypeModel>(host, E::StartMiniGame, "", std::move(form), std::move(ok), std::move(fail));
}

}  // namespace Kavlo::Api
