/*
 * Does the parts of a back-end request that do not depend on the reply type, so that every
 * controller instantiation shares them. Transfer sends a request and waits on an Attempt that the
 * client's callback fills; ErrorText, LogServerError and ReadErrorBody turn a failed reply into a
 * log entry and the arguments of onError. RefreshAddresses uses the same Transfer to bring new
 * server addresses into the saved session and one reply type's statics.
 */
#include "backend/controllers/WebServiceController.h"

#include <algorithm>
#include <random>
#include <vector>

#include "engine/core/log.h"

namespace Kavlo::Controllers::web_detail {
namespace {

using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Codes outside the table fall back by class: 507 gives "Server Error", 418 gives "Client Error".
const char* ReasonPhrase(int status) {
  switch (status) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status >= 500 ? "Server Error" : "Client Error";
  }
}

// Aborts the transfer when the routine waiting for it is stopped first.
struct AbortUnlessFinished {
  // After a reply or a controller's Abort, finished() is already true and the destructor leaves
  // the handle alone.
  std::shared_ptr<Attempt> attempt;
  ~AbortUnlessFinished() {
    if (!attempt->finished()) attempt->handle.abort();
  }
};

}  // namespace

engine::Routine Transfer(HttpRequest request, std::shared_ptr<Attempt> attempt) {
  const AbortUnlessFinished guard{attempt};
  // The callback holds the attempt weakly, so a late reply does not keep it alive; the aborted
  // check stops such a reply from filling an attempt that was given up.
  std::weak_ptr<Attempt> weak = attempt;
  attempt->handle = platform::net::process_http_client().send(std::move(request), [weak](HttpResponse response) {
    if (auto alive = weak.lock(); alive && !alive->aborted) alive->response = std::move(response);
  });
  // Made before the co_await: g++ 12 destroys temporaries of a co_await expression twice.
  auto finished = engine::wait_until([attempt] { return attempt->finished(); });
  co_await finished;
}

std::string ErrorText(const HttpResponse& response) {
  if (response.status == 0) return response.error.empty() ? std::string("no reply from the server") : response.error;
  return "HTTP/1.1 " + std::to_string(response.status) + " " + ReasonPhrase(response.status);
}

void LogServerError(const std::string& uri, std::int64_t code, const std::string& error, const std::string& body) {
  try {
    engine::Log::warning("ServerError:\napi: " + uri + "\ncode: " + std::to_string(code) + "\nerror: " + error +
                         "\ndescription:\n" + body);
  } catch (...) {
    // A warning that cannot be written changes nothing for the caller.
  }
}

// An unreadable body gives nullopt, so onError can still run with the code and text alone.
std::optional<Models::KavloModel> ReadErrorBody(const std::string& body) {
  try {
    return Models::ParseReply<Models::KavloModel>(body);
  } catch (const tramzo::serialization::ParseError&) {
    return std::nullopt;
  }
}

// Replaces only the disconnected value; any other status stays as it is.
void MarkConnected() {
  auto& status = Helpers::initializingStatus();
  if (status.Value() == Helpers::InitializingStatus::Disconnected)
    status.Value(std::string(Helpers::InitializingStatus::Connected));
}

namespace {
// The pointers lead to static members of the controller template, which live as long as the
// program.
std::vector<std::pair<std::string*, bool*>>& remembered() {
  static std::vector<std::pair<std::string*, bool*>> statics;
  return statics;
}
}  // namespace

// Request calls this on every send, so a pair already listed is not added again.
void RememberAddressState(std::string* baseUrl, bool* isNewAddressGot) {
  auto& all = remembered();
  if (std::find(all.begin(), all.end(), std::pair{baseUrl, isNewAddressGot}) == all.end())
    all.emplace_back(baseUrl, isNewAddressGot);
}

// The pairs stay listed; with BASE_URL empty, the next request takes the stored address or,
// without one, the settings' address.
void ForgetAddressState() {
  for (auto [baseUrl, isNewAddressGot] : remembered()) {
    baseUrl->clear();
    *isNewAddressGot = false;
  }
}

// Each of the 32 digits takes four random bits, 128 in all; the generator is per thread, so no
// lock is needed.
std::string NewIdempotencyKey() {
  static constexpr char kDigits[] = "0123456789abcdef";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string key;
  for (int i = 0; i < 32; ++i) key += kDigits[generator() & 15];
  return key;
}

engine::Routine RefreshAddresses(bool* isNewAddressGot, std::string* baseUrl, std::function<void()> onUpdated) {
  // The flag is set only once a usable list was read, so a failed fetch can be repeated at a later
  // call.
  if (*isNewAddressGot) co_return;
  HttpRequest request;
  request.url = Settings::ClientSettings::Current().makerSiteUrl + "/tramzo/address.json";
  request.timeout = std::chrono::seconds(14);
  engine::Log::debug("fetching the server addresses from " + request.url);
  auto attempt = std::make_shared<Attempt>();
  engine::Routine transfer = Transfer(std::move(request), attempt);
  co_await transfer;
  // This attempt is not shared with a controller that could abort it, so the response is present
  // once the transfer ends.
  const HttpResponse& response = *attempt->response;
  engine::Log::debug("server address list: status " + std::to_string(response.status) + " " + response.error);
  if (response.status == 0 || response.status >= 400) co_return;

  Project::Common::Models::ServerAddressModel list;
  try {
    list = Models::ParseReply<Project::Common::Models::ServerAddressModel>(response.body);
  } catch (const tramzo::serialization::ParseError& error) {
    engine::Log::debug(std::string("the server address list could not be read: ") + error.what());
    co_return;
  }
  // A list that names no back end would leave every later request without an address.
  if (!list.Django || list.Django->empty()) co_return;
  *isNewAddressGot = true;

  auto& session = Project::Common::Controllers::DataManager::gameData();
  auto& local = session.localData;
  // Unchanged addresses end here without a save or onUpdated, which would otherwise send the
  // failed request again to the same server.
  if (list.Django == local.DjangoServerAddress && list.Nodejs == local.NodeJsServerAddress) co_return;
  local.DjangoServerAddress = list.Django;
  local.NodeJsServerAddress = list.Nodejs;
  try {
    session.Save();
  } catch (const std::exception& error) {
    // A failed save is only logged; the new addresses still serve this run from memory.
    engine::Log::exception(error, "saving the new server addresses");
  }
  *baseUrl = *list.Django;
  // Runs after the base address is set, because the controller's callback starts a new request
  // that reads it.
  if (onUpdated) onUpdated();
}

}  // namespace Kavlo::Controllers::web_detail
