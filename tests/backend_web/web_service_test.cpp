// The request mechanics against the running back end.
#include <fstream>
#include <sstream>

#include "backend/helpers/InitializingStatus.h"
#include "tests/backend_web/web_fixture.h"
#include "tests/support/reply_dropping_proxy.h"

namespace web_test {
namespace {

using Kavlo::Api::ServerApi;
using Kavlo::Models::UserModel;

// Reads in binary so that two saves can be compared byte for byte. A file that cannot be opened
// gives an empty string, not an error.
std::string file_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts the logged lines for exactly this method and path. The space after the path ends the
// match, so the same path with a query string or a longer tail is not counted. The whole log is
// searched, which is why callers take a count before they send and compare against that.
int count_requests(const std::string& method, const std::string& path) {
  int n = 0;
  for (const auto& line : WebTest::servers().request_log()) n += line.starts_with(method + " " + path + " ");
  return n;
}

using WebService = WebTest;

// The plain success path: one callback, status 200, and fields that could only come from the
// signed-up player's own record.
TEST_F(WebService, AReplyIsReadIntoItsRecord) {
  const UserModel me = sign_up();
  Outcome<UserModel> rank;
  ServerApi::GetUserRank(host, rank.on_success(), rank.on_error());
  ASSERT_TRUE(run_until([&] { return rank.reported(); }));
  ASSERT_EQ(rank.successes, 1) << rank.error;
  EXPECT_EQ(rank.code, 200);
  EXPECT_EQ(rank.result->username, me.username);
  EXPECT_GT(rank.result->rank, 0);
}

TEST_F(WebService, AnErrorReplyGivesItsDescriptionAndIsNotSentAgain) {
  sign_up();
  const int before = count_requests("PUT", "/app/get_prize/");
  Outcome<Kavlo::Models::PrizeModel> prize;
  ServerApi::GetPrize(host, "NO-SUCH-CODE", prize.on_success(), prize.on_error());
  ASSERT_TRUE(run_until([&] { return prize.reported(); }));
  // The callback alone does not prove there was no second send. Waiting for the logged line and
  // then settling gives a repeat time to show up, so the exact count below means something.
  servers().wait_for_request("PUT", "/app/get_prize/", before + 1);
  settle();
  EXPECT_EQ(prize.errors, 1);
  EXPECT_EQ(prize.code, 400);
  EXPECT_EQ(prize.error, "HTTP/1.1 400 Bad Request");
  // The error callback carries the body as a model as well as the status line, so the server's own
  // description survives a 400.
  ASSERT_TRUE(prize.data.has_value());
  EXPECT_EQ(prize.data->status, "error");
  EXPECT_FALSE(prize.data->description.value_or("").empty());
  EXPECT_EQ(count_requests("PUT", "/app/get_prize/"), before + 1);
}

TEST_F(WebService, ATwoHundredThatIsNotTheRecordReachesTheErrorCallback) {
  sign_up();
  // The search answers a list; read as one record it cannot be.
  auto call = WebServiceController<UserModel>::Create();
  Outcome<UserModel> wrong;
  call->Request(host, "/user_management/search_in_users/?search=guest", "GET", true, wrong.on_success(),
                wrong.on_error());
  ASSERT_TRUE(run_until([&] { return wrong.reported(); }));
  EXPECT_EQ(wrong.successes, 0);
  // The exchange itself succeeded, so the code stays 200. Only the reading failed, and the error
  // text names the record type that could not be read.
  EXPECT_EQ(wrong.code, 200);
  EXPECT_NE(wrong.error.find("UserModel"), std::string::npos) << wrong.error;
  EXPECT_FALSE(wrong.data.has_value());
  // An HTML page is no record either.
  Outcome<KavloModel> page;
  WebServiceController<KavloModel>::Create()->Request(host, "/tramzo/rules", "GET", false, page.on_success(),
                                                      page.on_error());
  ASSERT_TRUE(run_until([&] { return page.reported(); }));
  EXPECT_EQ(page.errors, 1);
  EXPECT_NE(page.error.find("not JSON"), std::string::npos) << page.error;
}

// A gateway in front of the back end answers the rank request itself.
class BehindABrokenGateway : public WebTest {
 protected:
  using Fault = test_support::ReplyDroppingProxy::Fault;

  // Signs up directly with the back end, then puts the proxy between the client and the rank
  // request. The proxy lives only inside this function, so the request has to finish before it
  // returns, and the outcome is handed back for the caller to judge.
  Outcome<UserModel> rank_through_gateway(Fault fault) {
    sign_up();
    test_support::ReplyDroppingProxy gateway(port_of(servers().api_url()));
    gateway.fault_replies_to("/user_management/get_user_rank/", fault);
    DataManager::gameData().localData.DjangoServerAddress = gateway.url();
    Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });  // the address list would name the back end
    Outcome<UserModel> rank;
    auto call = ServerApi::GetUserRank(host, rank.on_success(), rank.on_error());
    EXPECT_TRUE(run_until([&] { return rank.reported(); }));
    // Settling first gives a second attempt time to happen. Without it the two counts below could
    // pass too early.
    settle();
    EXPECT_EQ(gateway.dropped(), 1);
    EXPECT_EQ(call->numberOfTrying, 1) << "a reply came, so nothing is sent again";
    return rank;
  }
};

TEST_F(BehindABrokenGateway, AnEmptyBodyGivesTheRecordsDefaults) {
  auto& status = Kavlo::Helpers::initializingStatus();
  // Starts from "disconnected" so that the change to "connected" below can only come from this
  // reply: an empty 200 counts as contact with the back end.
  status.Value("disconnected");
  const Outcome<UserModel> rank = rank_through_gateway(Fault::EmptyOk);
  ASSERT_EQ(rank.successes, 1) << rank.error;
  EXPECT_EQ(rank.errors, 0);
  EXPECT_EQ(rank.code, 200);
  // Compares with a freshly built model instead of literal values, so the test still holds if the
  // defaults change.
  const UserModel defaults;
  EXPECT_EQ(rank.result->username, defaults.username);
  EXPECT_EQ(rank.result->rank, defaults.rank);
  EXPECT_EQ(rank.result->coin, defaults.coin);
  EXPECT_EQ(status.Value(), "connected");
  // Puts the shared status back, so that the value produced here does not leak into whatever runs
  // next.
  status.Value("notStarted");
}

// An error status with a body that is not a model still reports exactly once. The status line
// becomes the error text, and data stays empty instead of holding a half-read record.
TEST_F(BehindABrokenGateway, AServerErrorPageGivesNoModel) {
  const Outcome<UserModel> rank = rank_through_gateway(Fault::GatewayError);
  EXPECT_EQ(rank.successes, 0);
  ASSERT_EQ(rank.errors, 1);
  EXPECT_EQ(rank.code, 500);
  EXPECT_EQ(rank.error, "HTTP/1.1 500 Internal Server Error");
  EXPECT_FALSE(rank.data.has_value());
}

// With no HTTP reply at all the code is 0 and there is no data, but the error text is still filled
// in. However many attempts are made, the caller hears of the failure once.
TEST_F(WebService, NoReplyIsTriedOnceMoreAtOnceThenReported) {
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });  // no address refresh here
  struct Case {
    std::string base;
    int attempts;
  };
  // The expected count depends on how the base is written: the numeric address gets a first
  // attempt and one repeat, 2 in all, while the localhost name gets only the first. Both refuse
  // the connection, so the difference comes from the address and not from the kind of failure.
  for (const Case& c : {Case{"http://127.0.0.1:1", 2}, Case{"http://localhost:1", 1}}) {
    SCOPED_TRACE(c.base);
    DataManager::gameData().localData.DjangoServerAddress = c.base;
    auto call = WebServiceController<UserModel>::Create();
    Outcome<UserModel> refused;
    call->Request(host, "/user_management/get_user_rank/", "GET", true, refused.on_success(), refused.on_error());
    ASSERT_TRUE(run_until([&] { return refused.reported(); }));
    settle();
    EXPECT_EQ(call->numberOfTrying, c.attempts);
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.code, 0);
    EXPECT_FALSE(refused.error.empty());
    EXPECT_FALSE(refused.data.has_value());
  }
}

TEST_F(WebService, AnAbortedRequestReportsAbortedAndIsNotSentAgain) {
  sign_up();
  auto call = WebServiceController<UserModel>::Create();
  Outcome<UserModel> aborted;
  call->Request(host, "/user_management/get_user_rank/", "GET", true, aborted.on_success(), aborted.on_error());
  EXPECT_FALSE(call->IsDone());
  // No frame is stepped between Request and Abort, so the request is still open when it is cut
  // off.
  call->Abort();
  ASSERT_TRUE(run_until([&] { return aborted.reported(); }));
  settle();
  EXPECT_TRUE(call->IsDone());
  EXPECT_EQ(aborted.errors, 1);
  EXPECT_EQ(aborted.successes, 0);
  // Code 0 is also what a refused connection gives, so "Request aborted" is what tells the two
  // apart. The single attempt shows that an abort is not treated as a missing reply worth
  // repeating.
  EXPECT_EQ(aborted.code, 0);
  EXPECT_EQ(aborted.error, "Request aborted");
  EXPECT_EQ(call->numberOfTrying, 1);
}

TEST_F(WebService, ARequestStopsWhenItsHostIsDestroyed) {
  sign_up();
  Outcome<UserModel> orphan;
  auto call = ServerApi::GetUserRank(host, orphan.on_success(), orphan.on_error());
  host->node().destroy();
  h_.step_frames(1);  // gone at the end of this frame, before the reply can have come
  // Leaves ample time for the reply to arrive, so a callback that still fired would be caught. The
  // count of 1 below is the local variable alone.
  settle(60);
  EXPECT_FALSE(orphan.reported());
  EXPECT_EQ(call.use_count(), 1) << "the stopped routine let go of the request";
}

TEST_F(WebService, GetSendsNoFormAndAnEmptyTokenIsStillSent) {
  sign_up();
  const std::string path = "/user_management/get_user_rank/";
  const int before = count_requests("GET", path);
  auto call = WebServiceController<UserModel>::Create();
  // Adds a form field on purpose: a GET must leave it out, and the server's log of received fields
  // proves that it did.
  call->data.AddField("ignored", "1");
  Outcome<UserModel> rank;
  call->Request(host, path, "GET", true, rank.on_success(), rank.on_error());
  ASSERT_TRUE(run_until([&] { return rank.reported(); }));
  const std::string line = servers().wait_for_request("GET", path, before + 1);
  EXPECT_TRUE(test_support::logged_fields(line).empty()) << line;

  // An empty token must not drop the header. The back end answers 401, and its log line still
  // records a token header.
  DataManager::gameData().user.token = "";
  Outcome<UserModel> anonymous;
  ServerApi::GetUserRank(host, anonymous.on_success(), anonymous.on_error());
  ASSERT_TRUE(run_until([&] { return anonymous.reported(); }));
  EXPECT_EQ(anonymous.code, 401);
  // The second request since the baseline: before + 1 was the signed-in one, before + 2 is this
  // one.
  const std::string refused = servers().wait_for_request("GET", path, before + 2);
  EXPECT_NE(refused.find(" 401 "), std::string::npos) << refused;
  EXPECT_NE(refused.find(" token"), std::string::npos) << "the header went, with nothing after \"Token \"";
}

TEST_F(WebService, ASuccessAfterADisconnectionMarksTheGameConnected) {
  sign_up();
  auto& status = Kavlo::Helpers::initializingStatus();
  status.Value("disconnected");
  Outcome<UserModel> rank;
  ServerApi::GetUserRank(host, rank.on_success(), rank.on_error());
  ASSERT_TRUE(run_until([&] { return rank.reported(); }));
  EXPECT_EQ(status.Value(), "connected");
  // Only the "disconnected" state gives way to "connected". A game that is already "initialized"
  // must keep that status after another success, or it would seem to step back.
  status.Value("initialized");
  Outcome<UserModel> again;
  ServerApi::GetUserRank(host, again.on_success(), again.on_error());
  ASSERT_TRUE(run_until([&] { return again.reported(); }));
  EXPECT_EQ(status.Value(), "initialized");
  status.Value("notStarted");
}

TEST_F(WebService, ANewAddressListSwitchesTheBaseAndSendsTheFailedRequestOnceMore) {
  sign_up();
  auto& local = DataManager::gameData().localData;
  // Nothing answers at this base, so the first send fails, the address list is fetched, and the
  // list names the real back end.
  local.DjangoServerAddress = "http://127.0.0.1:1";
  Outcome<UserModel> rank;
  const int before = count_requests("GET", "/user_management/get_user_rank/");
  ServerApi::GetUserRank(host, rank.on_success(), rank.on_error());
  // One call reports twice here: an error for the dead address, then a success from the repeat.
  // Waiting for the first report alone would stop too early.
  ASSERT_TRUE(run_until([&] { return rank.successes == 1 && rank.errors == 1; }));
  settle();
  EXPECT_EQ(rank.successes, 1);
  // The failed sends never reached the back end, so its log grows by one, for the repeat alone.
  EXPECT_EQ(count_requests("GET", "/user_management/get_user_rank/"), before + 1);
  EXPECT_EQ(WebServiceController<UserModel>::BASE_URL, servers().api_url());
  EXPECT_TRUE(WebServiceController<UserModel>::IsNewAddressGot);
  // The new addresses must be on disk as well as in memory, or the next start would go back to the
  // dead one.
  const auto saved = Kavlo::Helpers::GameData::FromXml(file_text(Kavlo::Helpers::GameData::path));
  EXPECT_EQ(saved.localData.DjangoServerAddress, servers().api_url());
  EXPECT_EQ(saved.localData.NodeJsServerAddress, kListedRoomServer);
}

TEST_F(WebService, AnEqualAddressListSavesNothingAndSendsNothingAgain) {
  sign_up();
  // Saves first so that the file already matches memory. Any later save that changed something
  // would then show up as a difference in the text.
  DataManager::gameData().Save();
  const std::string saved = file_text(Kavlo::Helpers::GameData::path);
  const int lists = count_requests("GET", "/tramzo/address.json");
  const int prizes = count_requests("PUT", "/app/get_prize/");
  Outcome<Kavlo::Models::PrizeModel> prize;
  ServerApi::GetPrize(host, "NO-SUCH-CODE", prize.on_success(), prize.on_error());
  // A refused request also triggers a fetch of the list. The wait is for that fetch, because the
  // absence of a save or a repeat says nothing until the list has been asked for.
  ASSERT_TRUE(run_until([&] { return count_requests("GET", "/tramzo/address.json") == lists + 1; }));
  settle();
  EXPECT_EQ(prize.errors, 1);
  EXPECT_EQ(count_requests("PUT", "/app/get_prize/"), prizes + 1);
  EXPECT_EQ(file_text(Kavlo::Helpers::GameData::path), saved);
}

// Makes the same failing request as the test above, which does fetch the list, so the unchanged
// count here is due to developer mode alone.
TEST_F(WebService, DeveloperModeFetchesNoAddressList) {
  sign_up();
  Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
  const int lists = count_requests("GET", "/tramzo/address.json");
  const int prizes = count_requests("PUT", "/app/get_prize/");
  Outcome<Kavlo::Models::PrizeModel> prize;
  ServerApi::GetPrize(host, "NO-SUCH-CODE", prize.on_success(), prize.on_error());
  ASSERT_TRUE(run_until([&] { return prize.reported(); }));
  servers().wait_for_request("PUT", "/app/get_prize/", prizes + 1);
  settle();
  EXPECT_EQ(count_requests("GET", "/tramzo/address.json"), lists);
  EXPECT_FALSE(WebServiceController<Kavlo::Models::PrizeModel>::IsNewAddressGot);
}

TEST_F(WebService, SearchTextArrivesAsTyped) {
  // Two players whose names share a beginning; the text after "&" must stay part of the search.
  const std::string wanted = "سارا&ب=ج+1";
  // Signs up anew for each name so that both players exist before the search.
  for (const std::string& name : {wanted, std::string("سارا_دوم")}) {
    sign_up();
    Outcome<UserModel> renamed;
    ServerApi::SetUsername(host, "new_username", name, renamed.on_success(), renamed.on_error());
    ASSERT_TRUE(run_until([&] { return renamed.reported(); }));
    ASSERT_EQ(renamed.successes, 1) << renamed.error;
  }
  Outcome<std::vector<UserModel>> found;
  // The spaces around the text must not spoil the match. Were the query cut at "&", only the
  // shared beginning would be searched and both players could come back, so a size of 1 shows that
  // the whole text arrived.
  ServerApi::SearchUsers(host, "  " + wanted + " ", found.on_success(), found.on_error());
  ASSERT_TRUE(run_until([&] { return found.reported(); }));
  ASSERT_EQ(found.successes, 1) << found.error;
  ASSERT_EQ(found.result->size(), 1u);
  EXPECT_EQ(found.result->front().username, wanted);
}

}  // namespace
}  // namespace web_test
