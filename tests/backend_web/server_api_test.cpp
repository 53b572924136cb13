// Each typed call sends exactly the method, path, form fields, token and key its endpoint lists,
// as the running back end received them.
#include <functional>
#include <map>

#include "tests/backend_web/web_fixture.h"

namespace web_test {
namespace {

using Kavlo::Api::ServerApi;
namespace M = Kavlo::Models;

// Starts the call and tells when it has reported.
using Start = std::function<std::function<bool()>(engine::Component*)>;

// Wraps a typed call as a Start, so rows with different reply types fit in one table. T appears
// only inside the body and cannot be deduced, so each row names it; Send is deduced from the
// lambda.
template <class T, class Send>
Start call(Send send) {
  // Nothing is sent while the table is being built; the request leaves when the test invokes this
  // with its host. The sender is captured by value because it has to outlive this function.
  return [send](engine::Component* host) {
    // The callbacks hold a plain pointer to the Outcome, so it must stay alive until the reply
    // arrives. The returned predicate shares ownership, which means the caller has to keep that
    // predicate until it reports.
    auto outcome = std::make_shared<Outcome<T>>();
    send(host, outcome->on_success(), outcome->on_error());
    return [outcome] { return outcome->reported(); };
  };
}

// One call together with the request it should leave in the back end's log.
struct Row {
  const char* name;
  std::string method;
  // Joined to the method with a space, this forms the key under which the test counts requests, so
  // it has to match the logged text exactly.
  std::string path;
  // Compared as a whole vector, so order and repeats matter. An empty list demands that no fields
  // were logged.
  std::vector<std::string> fields;
  // False demands absence. The guest sign-up row runs when the session already has a token from
  // sign_up(), and must still send none.
  bool token;
  bool key;  // carries an idempotency key
  Start start;
};

// Order matters when adding rows, since later ones use values set by earlier ones: the name
// painter_77 is set, then the password "long enough 1", which is changed to "long enough 2", and
// the login row uses that name with the last password.
std::vector<Row> rows() {
  using S = ServerApi;
  // The "user info" row captures this form by value, so it stays valid after the function returns.
  Kavlo::Controllers::WebForm info;
  info.AddField("insta_id", "tramzo_fan");
  return {
      {"guest sign-up", "POST", "/user_management/create_account/", {}, false, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::CreateAccount(h, ok, no); })},
      {"initial data", "GET", "/app/v2/initial/", {}, true, false,
       call<::InitialModel>([](auto h, auto ok, auto no) { S::GetInitialData(h, "1.0.0", ok, no); })},
      {"version check", "GET", "/app/get_last_version/", {}, false, false,
       call<M::VersionModel>([](auto h, auto ok, auto no) { S::GetLastVersion(h, "1.0.0", ok, no); })},
      {"user rank", "GET", "/user_management/get_user_rank/", {}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::GetUserRank(h, ok, no); })},
      {"level-up", "GET", "/user_management/level_up/", {}, true, true,
       call<M::LevelUpModel>([](auto h, auto ok, auto no) { S::LevelUp(h, ok, no); })},
      {"prize code", "PUT", "/app/get_prize/", {"code"}, true, true,
       call<M::PrizeModel>([](auto h, auto ok, auto no) { S::GetPrize(h, "WELCOME", ok, no); })},
      {"free coin", "PUT", "/user_management/earn_free_coin/", {}, true, true,
       call<M::DailyPrizeModel>([](auto h, auto ok, auto no) { S::EarnFreeCoin(h, ok, no); })},
      {"video reward", "PUT", "/user_management/earn_coin_with_video/", {}, true, true,
       call<M::DailyPrizeModel>([](auto h, auto ok, auto no) { S::EarnCoinWithVideo(h, ok, no); })},
      {"store purchase", "POST", "/item/buy_item/", {"item_id", "purchase_token", "market_place"}, true, true,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::ValidateStorePurchase(h, "102", "x.y", "bazar", ok, no); })},
      {"coin purchase", "POST", "/item/buy_item/", {"item_id"}, true, true,
       call<M::KavloModel>([](auto h, auto ok, auto no) { S::BuyItemWithCoins(h, 121, ok, no); })},
      {"pen charge", "POST", "/item/charge_pencil/", {"item_id"}, true, true,
       call<M::KavloModel>([](auto h, auto ok, auto no) { S::ChargePencil(h, 302, ok, no); })},
      {"pen choice", "POST", "/item/set_pencil/", {"item_id"}, true, false,
       call<M::KavloModel>([](auto h, auto ok, auto no) { S::SetPencil(h, 302, ok, no); })},
      {"avatar choice", "POST", "/item/set_avatar/", {"item_id"}, true, false,
       call<M::KavloModel>([](auto h, auto ok, auto no) { S::SetAvatarItem(h, 401, ok, no); })},
      // No glasses or moustache: their numbers stay off the form, a colour chosen for one still goes.
      {"avatar composition", "POST", "/avatar/set_avatar/", {"brain", "brain_color", "eye", "glass_color", "mouth"},
       true, false, call<::Models::AvatarModel>([](auto h, auto ok, auto no) {
         // Five part numbers are followed by five colours in the same order. 501, 507 and 523
         // become brain, eye and mouth; FF0000 becomes brain_color. 00FF00 stands third, in the
         // place of the glasses whose number is 0, and becomes glass_color.
         S::ComposeAvatar(h, {501, 507, 0, 0, 523, "FF0000", "", "00FF00", "", ""}, ok, no);
       })},
      {"avatar part", "POST", "/avatar/buy_item/", {"item"}, true, true,
       call<::Models::AvatarModel>([](auto h, auto ok, auto no) { S::BuyAvatarPart(h, 3, ok, no); })},
      {"ranking list", "GET", "/user_management/ranking_list/", {}, true, false,
       call<M::RankingModel>([](auto h, auto ok, auto no) { S::GetRankingList(h, "weekly", ok, no); })},
      {"ranking history", "GET", "/event/ranking_history/", {}, true, false,
       call<std::vector<M::EventHistoryModel>>([](auto h, auto ok, auto no) { S::GetRankingHistory(h, ok, no); })},
      {"challenge", "GET", "/event/get_challenge_info/", {}, true, false,
       call<::Models::ChallengeModel>([](auto h, auto ok, auto no) { S::GetChallengeInfo(h, ok, no); })},
      {"challenge try", "POST", "/event/start_challenge/", {"fee"}, true, true,
       call<::Models::ChallengeModel>([](auto h, auto ok, auto no) { S::StartChallenge(h, 0, ok, no); })},
      {"profile", "GET", "/user_management/profile/", {}, true, false,
       call<M::PersonalModel>([](auto h, auto ok, auto no) { S::GetProfile(h, 1, ok, no); })},
      {"search", "GET", "/user_management/search_in_users/", {}, true, false,
       call<std::vector<M::UserModel>>([](auto h, auto ok, auto no) { S::SearchUsers(h, "guest", ok, no); })},
      {"user info", "POST", "/user_management/change_user_info/", {"insta_id"}, true, false,
       call<M::KavloModel>([info](auto h, auto ok, auto no) { S::ChangeUserInfo(h, info, ok, no); })},
      {"further info", "PUT", "/user_management/change_user_info_old/",
       {"gender", "education", "province", "age_range"}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::ChangeUserInfoOld(h, 1, 2, 3, 1, ok, no); })},
      {"user name", "PUT", "/user_management/set_username/", {"new_username"}, true, true,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::SetUsername(h, "new_username", "painter_77", ok, no); })},
      {"password", "PUT", "/user_management/set_password/", {"new_password"}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::SetPassword(h, "long enough 1", std::nullopt, ok, no); })},
      {"password change", "PUT", "/user_management/set_password/", {"new_password", "current_password"}, true, false,
       call<M::UserModel>(
           [](auto h, auto ok, auto no) { S::SetPassword(h, "long enough 2", "long enough 1", ok, no); })},
      {"login", "PUT", "/user_management/login/", {"identifier", "password"}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::Login(h, "painter_77", "long enough 2", ok, no); })},
      {"e-mail", "POST", "/user_management/email/send/", {"email", "validation_type"}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::SendEmailCode(h, "a@example.ir", ok, no); })},
      {"mobile", "POST", "/user_management/sms/send/", {"mobile", "validation_type"}, true, false,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::SendSmsCode(h, "09121234567", ok, no); })},
      {"code check", "POST", "/user_management/code/verify/", {"code", "email"}, true, true,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::VerifyCode(h, 123456, "a@example.ir", std::nullopt, ok, no); })},
      {"recovery code", "PUT", "/user_management/forget_password_send_code/", {"identifier"}, false, false,
       call<M::KavloModel>([](auto h, auto ok, auto no) { S::ForgetPasswordSendCode(h, "painter_77", ok, no); })},
      {"recovery", "PUT", "/user_management/forget_password_change/", {"code", "identifier", "password"}, false, false,
       call<M::UserModel>(
           [](auto h, auto ok, auto no) { S::ForgetPasswordChange(h, "000000", "painter_77", "long enough 3", ok, no); })},
      {"inviter", "POST", "/api/set_inviter/", {"code"}, true, true,
       call<M::UserModel>([](auto h, auto ok, auto no) { S::SetInviter(h, "NOSUCH", ok, no); })},
      {"behaviour", "POST", "/app/submit_user_behavior/", {"event_main", "client_coin"}, true, false,
       call<M::KavloModel>(
           [](auto h, auto ok, auto no) { S::SubmitUserBehavior(h, "Welcome:Enter", std::nullopt, 500, ok, no); })},
      {"behaviour with detail", "POST", "/app/submit_user_behavior/", {"event_main", "event_detail", "client_coin"},
       true, false,
       call<M::KavloModel>(
           [](auto h, auto ok, auto no) { S::SubmitUserBehavior(h, "Game:Created", "room id: 7", 500, ok, no); })},
  };
}

using ServerApiCalls = WebTest;

TEST_F(ServerApiCalls, EachCallSendsExactlyItsEndpointsFields) {
  // Comes first because rows with token set need a session that holds one, and before the log is
  // counted so that its own request is included.
  sign_up();
  // Failed calls are not sent again here: the table looks at one request per call.
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  // Number of requests known so far for each "METHOD path". A new key starts at 0.
  std::map<std::string, int> seen;
  // The inner find gives the space after the method, the outer one the space after the path, so
  // the key is everything before the second space. A line without a second space is taken whole.
  // Since sign_up() has already posted to create_account, the guest sign-up row then waits for the
  // next such request, not that old one.
  for (const auto& line : servers().request_log()) ++seen[line.substr(0, line.find(' ', line.find(' ') + 1))];
  for (const Row& row : rows()) {
    // Several rows share a method and path, so a failure needs the row's name to be traced back.
    SCOPED_TRACE(row.name);
    // Kept in a variable for the whole round because it owns the Outcome that the callbacks write
    // to.
    const auto reported = row.start(host);
    // An error report ends the wait as well, since the request is what is checked here, not its
    // success. A call that reports nothing in time ends the whole test.
    ASSERT_TRUE(run_until(reported));
    // The last argument picks the occurrence. Store purchase and coin purchase both post to
    // /item/buy_item/, so the first asks for number 1 and the second for number 2; without the
    // count, the second would be compared with the first one's line.
    const std::string line = servers().wait_for_request(row.method, row.path, ++seen[row.method + " " + row.path]);
    EXPECT_EQ(test_support::logged_fields(line), row.fields) << line;
    // The leading space matters: the form field purchase_token contains the word after an
    // underscore and does not count as the token mark.
    EXPECT_EQ(line.find(" token") != std::string::npos, row.token) << line;
    // Checks only whether a key was sent, in both directions; its value is not compared.
    EXPECT_EQ(line.find(" key") != std::string::npos, row.key) << line;
  }
}

}  // namespace
}  // namespace web_test
