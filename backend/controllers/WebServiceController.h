#pragma once
// One request to the HTTP back end: the caller makes an instance (WebServiceController<T>::Create),
// adds form fields to `data` and calls Request once; the reply arrives through onSuccess or
// onError on the main thread, from a routine on the host component. A host destroyed before
// the reply stops the request: neither callback runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "backend/controllers/DeveloperMode.h"
#include "backend/controllers/WebForm.h"
#include "backend/helpers/InitializingStatus.h"
#include "backend/models/KavloModel.h"
#include "backend/models/ParseReply.h"
#include "backend/models/ServerAddressModel.h"
#include "backend/session/DataManager.h"
#include "backend/settings/ClientSettings.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "platform/net/http_client.h"
#include "platform/serialization/parse_error.h"

namespace Kavlo::Controllers {

namespace web_detail {

// One transfer: its handle, and the response once it came (or the mark that it was aborted).
struct Attempt {
  platform::net::HttpHandle handle;
  std::optional<platform::net::HttpResponse> response;
  bool aborted = false;
  bool finished() const { return aborted || response.has_value(); }
};

// Sends `request` and waits, frame by frame, until `attempt` has finished. Stopping the routine
// (its host destroyed) aborts the transfer.
engine::Routine Transfer(platform::net::HttpRequest request, std::shared_ptr<Attempt> attempt);

// The transport's error text: why no reply came, or the status line of an error reply.
std::string ErrorText(const platform::net::HttpResponse& response);
// The "ServerError:" warning of a failed reply.
void LogServerError(const std::string& uri, std::int64_t code, const std::string& error, const std::string& body);
std::optional<Models::KavloModel> ReadErrorBody(const std::string& body);
// Brings the shared status from "disconnected" to "connected".
void MarkConnected();
// A fresh key for a request that must not take effect twice.
std::string NewIdempotencyKey();

// Keeps the address statics of each reply type that has sent a request, so that they can be
// put back as a new run of the app has them.
void RememberAddressState(std::string* baseUrl, bool* isNewAddressGot);
// Every reply type's BASE_URL and IsNewAddressGot as at start (tests; an in-process restart).
void ForgetAddressState();

// The address refresh on the statics of one reply type.
engine::Routine RefreshAddresses(bool* isNewAddressGot, std::string* baseUrl, std::function<void()> onUpdated);

inline constexpr const char* kAbortedText = "Request aborted";

}  // namespace web_detail

template <class T>
class WebServiceController : public std::enable_shared_from_this<WebServiceController<T>> {
 public:
  using OnSuccess = std::function<void(std::int64_t code, T result)>;
  using OnError = std::function<void(std::int64_t code, std::string error, std::optional<Models::KavloModel> data)>;

  OnSuccess onSuccess;
  OnError onError;
  // The transport request of the current attempt; replaced by each attempt.
  std::shared_ptr<web_detail::Attempt> www;
  std::int32_t numberOfTrying = 0;
  WebForm data;
  // Sent as the "Idempotency-Key" header on every attempt of this instance when not empty, so
  // that the back end applies a change once however often the request reaches it.
  std::string idempotencyKey;

  // The base address request paths are appended to. Empty until the first Request of this
  // reply type, which takes the settings' back-end address (the stored address wins, below).
  static inline std::string BASE_URL;
  static inline bool IsNewAddressGot = false;

  // Instances live in shared ownership: the request's routine keeps its own alive.
  static std::shared_ptr<WebServiceController> Create() { return std::make_shared<WebServiceController>(); }

  // Sends `method` ("GET", "POST", anything else is a PUT) of BASE_URL + `uri` from a routine on
  // `host`. Both callbacks are required.
  void Request(engine::Component* host, std::string uri, std::string method, bool needToken, OnSuccess success,
               OnError error) {
    if (!host) throw std::invalid_argument("WebServiceController::Request needs a host component");
    if (!success || !error) throw std::invalid_argument("WebServiceController::Request needs both callbacks");
    onSuccess = std::move(success);
    onError = std::move(error);
    web_detail::RememberAddressState(&BASE_URL, &IsNewAddressGot);
    const auto& stored = Project::Common::Controllers::DataManager::gameData().localData.DjangoServerAddress;
    if (stored && !stored->empty()) BASE_URL = *stored;
    host->start_routine(RequestRoutine(this->shared_from_this(), host, std::move(method), std::move(uri), needToken));
  }

  bool IsDone() const { return www && www->finished(); }

  // Stops the current attempt; the request ends with onError(0, "Request aborted", null) and is
  // not sent again.
  void Abort() {
    if (!www || www->finished()) return;
    www->handle.abort();
    www->aborted = true;
  }

  // Refreshes both server addresses from the maker's address list, unless developer mode is on.
  // `onUpdated` (may be empty) runs only when the list named addresses other than the stored.
  static void UpdateServerAddresses(engine::Component* host, std::function<void()> onUpdated) {
    if (DeveloperMode::IsOn() || !host) return;
    host->start_routine(web_detail::RefreshAddresses(&IsNewAddressGot, &BASE_URL, std::move(onUpdated)));
  }

 private:
  static engine::Routine RequestRoutine(std::shared_ptr<WebServiceController> self, engine::Component* host,
                                        std::string method, std::string uri, bool needToken) {
    if (BASE_URL.empty()) BASE_URL = Settings::ClientSettings::Current().backendUrl;
    const std::string base = BASE_URL;
    platform::net::HttpRequest request;
    request.url = base + uri;
    request.method = method == "GET" ? "GET" : method == "POST" ? "POST" : "PUT";
    if (request.method != "GET") {
      request.body = self->data.Encode();
      request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    if (needToken) {
      const auto& token = Project::Common::Controllers::DataManager::gameData().user.token;
      request.headers.emplace_back("Authorization", "Token " + token.value_or(""));
    }
    if (!self->idempotencyKey.empty()) request.headers.emplace_back("Idempotency-Key", self->idempotencyKey);
    request.timeout = std::chrono::seconds(15);

    auto attempt = std::make_shared<web_detail::Attempt>();
    self->www = attempt;
    ++self->numberOfTrying;
    // Made before the co_await: g++ 12 destroys temporaries of a co_await expression twice.
    engine::Routine transfer = web_detail::Transfer(std::move(request), attempt);
    co_await transfer;

    const std::int64_t code = attempt->aborted ? 0 : attempt->response->status;
    const std::string body = attempt->aborted ? std::string() : attempt->response->body;
    if (attempt->aborted || code == 0 || code >= 400) {
      if (!attempt->aborted) {
        UpdateServerAddresses(host, [self, host, method, uri, needToken] {
          host->start_routine(RequestRoutine(self, host, method, uri, needToken));
        });
      }
      if (attempt->aborted || code != 0 || self->numberOfTrying > 1 || base.find("localhost") != std::string::npos) {
        const std::string error = attempt->aborted ? web_detail::kAbortedText : web_detail::ErrorText(*attempt->response);
        if (code != 0) web_detail::LogServerError(uri, code, error, body);
        self->onError(code, error, web_detail::ReadErrorBody(body));
      } else {
        host->start_routine(RequestRoutine(self, host, method, uri, needToken));
      }
      co_return;
    }

    web_detail::MarkConnected();
    const std::string text = body.empty() ? std::string("{}") : body;
    if constexpr (std::is_same_v<T, std::string>) {
      self->onSuccess(code, text);
    } else {
      std::optional<T> result;
      std::string parseError;
      try {
        result = Models::ParseReply<T>(text);
      } catch (const tramzo::serialization::ParseError& error) {
        parseError = std::string("the reply could not be read: ") + error.what();
      }
      // Called outside the try, so that a callback's own exception is not taken for the reply's.
      if (result)
        self->onSuccess(code, std::move(*result));
      else
        self->onError(code, parseError, std::nullopt);
    }
  }
};

}  // namespace Kavlo::Controllers
