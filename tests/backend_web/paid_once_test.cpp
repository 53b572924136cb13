// A reply lost after the back end committed a purchase: the retry is answered with the first
// answer, so the player pays once and sees the success.
#include "tests/backend_web/web_fixture.h"
#include "tests/support/reply_dropping_proxy.h"

namespace web_test {
namespace {

using Kavlo::Api::ServerApi;

// Asks the back end for the balance instead of trusting the session. Without a result it gives -1,
// so the caller's comparison fails.
std::int32_t coins(WebTest& test, engine::Component* host) {
  Outcome<Kavlo::Models::UserModel> me;
  ServerApi::GetUserRank(host, me.on_success(), me.on_error());
  EXPECT_TRUE(test.run_until([&] { return me.reported(); }));
  return me.result ? me.result->coin : -1;
}

// The space added after the path keeps longer paths with the same beginning out of the count. An
// empty mark counts every such request.
int logged(const std::string& method_path, const std::string& mark) {
  int n = 0;
  for (const auto& line : WebTest::servers().request_log())
    n += line.starts_with(method_path + " ") && (mark.empty() || line.find(mark) != std::string::npos);
  return n;
}

class PaidOnce : public WebTest {
 protected:
  void buy_through_a_lossy_network(bool refreshAddresses) {
    const auto me = sign_up();
    servers().admin({"player", "--id", std::to_string(me.id), "--coins", "1000", "--level", "30"});
    ASSERT_EQ(coins(*this, host), 1000);
    test_support::ReplyDroppingProxy proxy(port_of(servers().api_url()));
    proxy.drop_replies_to("/item/buy_item/");
    DataManager::gameData().localData.DjangoServerAddress = proxy.url();
    if (!refreshAddresses) Kavlo::Controllers::DeveloperMode::SetSource([] { return true; });
    // The servers and their log are shared by the suite's tests, so only the growth from here on
    // is compared.
    const int before = logged("POST /item/buy_item/", "");
    const int replayed = logged("POST /item/buy_item/", " replayed");

    Outcome<Kavlo::Models::KavloModel> bought;
    auto call = ServerApi::BuyItemWithCoins(host, 121, bought.on_success(), bought.on_error());
    ASSERT_TRUE(run_until([&] { return bought.reported(); }));
    // Extra frames give an unwanted further resend time to show up in the counts below.
    settle(60);
    EXPECT_EQ(proxy.dropped(), 1);
    EXPECT_EQ(bought.errors, 0) << bought.error;
    EXPECT_GE(bought.successes, 1);
    EXPECT_EQ(bought.code, 200);
    EXPECT_EQ(bought.result->status, "ok");
    const int sent = refreshAddresses ? 3 : 2;  // the lost one, the retry, and the resend to the listed address
    EXPECT_EQ(call->numberOfTrying, sent);
    EXPECT_EQ(logged("POST /item/buy_item/", "") - before, sent);
    // The first request did its work although its reply was dropped, so each later one must be
    // answered as a replay: 1 of 2 sent, or 2 of 3 with the address refresh.
    EXPECT_EQ(logged("POST /item/buy_item/", " replayed") - replayed, sent - 1);
    Kavlo::Controllers::DeveloperMode::SetSource({});
    // The balance is read directly from the back end, past the proxy. One charge leaves 940; a
    // second would leave 880.
    DataManager::gameData().localData.DjangoServerAddress = servers().api_url();
    EXPECT_EQ(coins(*this, host), 1000 - 60) << "charged once";
  }
};

TEST_F(PaidOnce, TheRetryAfterALostReplyShowsTheSuccessOfTheOneCharge) { buy_through_a_lossy_network(false); }

TEST_F(PaidOnce, TheResendToANewAddressCarriesTheSameKey) { buy_through_a_lossy_network(true); }

}  // namespace
}  // namespace web_test
