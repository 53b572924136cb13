/*
 * Checks what the game reports to its analytics services and writes each accepted event to the
 * sink as a record, or a "rejected" record with the reason. Game events need initialize() first
 * and leave through game_event(), which adds the custom dimensions. Attribution, revenue and
 * recording events go straight to the sink and do not depend on initialize(); user and recording
 * events need start_session_recording() instead. Timers write no records and only measure time on
 * the same clock that stamps the records.
 */
#include "platform/analytics/emulated_analytics.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace platform::analytics {

namespace {

constexpr std::string_view kGame = "game";

std::string_view flow_name(FlowType flow) { return flow == FlowType::Source ? "source" : "sink"; }

// The switch has no default, so the compiler can warn when a new action lacks a name; the return
// after it covers values outside the enum.
std::string_view ad_action_name(AdAction action) {
  switch (action) {
    case AdAction::Loaded:
      return "loaded";
    case AdAction::FailedShow:
      return "failed_show";
    case AdAction::Show:
      return "show";
    case AdAction::RewardReceived:
      return "reward_received";
    case AdAction::Clicked:
      return "clicked";
  }
  return "unknown";
}

// Whatever is not a rewarded video is named "banner", so a new advert type needs its own case
// here.
std::string_view ad_type_name(AdType type) { return type == AdType::RewardedVideo ? "rewarded_video" : "banner"; }

std::string_view severity_name(ErrorSeverity severity) {
  switch (severity) {
    case ErrorSeverity::Debug:
      return "debug";
    case ErrorSeverity::Info:
      return "info";
    case ErrorSeverity::Warning:
      return "warning";
    case ErrorSeverity::Error:
      return "error";
    case ErrorSeverity::Critical:
      return "critical";
  }
  return "unknown";
}

// Why the game-analytics service would drop this event id, or empty when it takes it.
std::string event_id_fault(std::string_view id) {
  int parts = 0;
  std::size_t start = 0;
  // Walks the parts between colons: "level:3:win" has three. "a::b", a trailing colon and an empty
  // id each yield a part of length 0 and are refused.
  for (;;) {
    // find() gives npos when no colon is left; the minimum turns that into the end of the id.
    // Lengths count bytes, so non-ASCII letters take more than one.
    const std::size_t end = std::min(id.find(':', start), id.size());
    const std::size_t length = end - start;
    ++parts;
    if (length == 0) return "empty part in event id";
    if (length > EmulatedAnalytics::kLongestEventPart) return "event id part longer than 64 characters";
    if (end == id.size()) break;
    start = end + 1;
  }
  // Counted after the walk, so an empty or overlong part is the fault reported first.
  if (parts > EmulatedAnalytics::kMostEventParts) return "event id with more than 5 parts";
  return {};
}

// The unsigned char parameter matters: std::isalnum is undefined for the negative values a plain
// char may hold.
bool is_token(std::string_view token) {
  return token.size() == EmulatedAnalytics::kAttributionTokenLength &&
         std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isalnum(c) != 0; });
}

}  // namespace

RemoteValues read_remote_values(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened means no remote values, not an error.
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions off, malformed text gives a discarded value, which is no object and so ends in
  // the same error as a wrong top-level type.
  const auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (!json.is_object()) {
    throw std::runtime_error("remote configuration " + file.string() + " is not a JSON object");
  }
  RemoteValues values;
  for (const auto& [key, value] : json.items()) {
    if (value.is_string()) {
      values[key] = value.get<std::string>();
    } else if (value.is_number() || value.is_boolean()) {
      // Values are kept as text: 5 becomes "5" and true becomes "true".
      values[key] = value.dump();
    } else {
      // One null, list or nested object refuses the whole file; no partial set is returned.
      throw std::runtime_error("remote configuration " + file.string() + ": \"" + key +
                               "\" is neither a text nor a number");
    }
  }
  return values;
}

EmulatedAnalytics::EmulatedAnalytics(std::shared_ptr<AnalyticsSink> sink, UtcNow utc_now, RemoteValues remote_values)
    : sink_(std::move(sink)), utc_now_(std::move(utc_now)), remote_values_(std::move(remote_values)) {}

// Every record starts here, so its time is read from the clock once, when the record is made.
AnalyticsRecord EmulatedAnalytics::record(std::string service, std::string kind) const {
  AnalyticsRecord r;
  r.time_us = utc_now_();
  r.service = std::move(service);
  r.kind = std::move(kind);
  return r;
}

// Adds each dimension that is set after the event's own fields: index 0 becomes "custom_01". Unset
// slots add nothing.
void EmulatedAnalytics::game_event(AnalyticsRecord r) {
  for (int slot = 0; slot < kCustomDimensions; ++slot) {
    if (dimensions_[slot]) r.fields.emplace_back("custom_0" + std::to_string(slot + 1), *dimensions_[slot]);
  }
  sink_->write(r);
}

// `what` is the name of the call or, for a bad event id or token, the refused text itself. The
// record goes straight to the sink, without custom dimensions.
void EmulatedAnalytics::reject(std::string service, std::string_view what, std::string reason) {
  AnalyticsRecord r = record(std::move(service), "rejected");
  r.fields.emplace_back("call", std::string(what));
  r.fields.emplace_back("reason", std::move(reason));
  sink_->write(r);
}

// Writes the rejection itself, so callers just return. They ask before checking arguments, and an
// early call yields one record with this reason.
bool EmulatedAnalytics::check_started(std::string_view what) {
  if (initialized_) return true;
  reject(std::string(kGame), what, "game analytics not initialised");
  return false;
}

void EmulatedAnalytics::initialize() {
  // A second call writes no record and raises no signal.
  if (initialized_) return;
  // Set before the signal, so handlers can already read remote values and send events.
  initialized_ = true;
  sink_->write(record(std::string(kGame), "initialize"));
  // The values are here already; the phone's service tells the same after its fetch.
  remote_configs_updated.emit();
}

void EmulatedAnalytics::design_event(std::string_view event_id) { design(event_id, std::nullopt); }

void EmulatedAnalytics::design_event(std::string_view event_id, double value) { design(event_id, value); }

// The optional keeps "no value" apart from a value of 0, which is still written.
void EmulatedAnalytics::design(std::string_view event_id, std::optional<double> value) {
  if (!check_started("design")) return;
  if (auto fault = event_id_fault(event_id); !fault.empty()) return reject(std::string(kGame), event_id, fault);
  AnalyticsRecord r = record(std::string(kGame), "design");
  // FieldValue holds std::string, so the record owns a copy and does not depend on the caller's
  // text.
  r.fields.emplace_back("event_id", std::string(event_id));
  if (value) r.fields.emplace_back("value", *value);
  game_event(std::move(r));
}

// A progression name follows the same rules as a design event id.
void EmulatedAnalytics::progression_start(std::string_view progression) {
  if (!check_started("progression")) return;
  if (auto fault = event_id_fault(progression); !fault.empty()) return reject(std::string(kGame), progression, fault);
  AnalyticsRecord r = record(std::string(kGame), "progression");
  r.fields.emplace_back("status", std::string("start"));
  r.fields.emplace_back("progression", std::string(progression));
  game_event(std::move(r));
}

void EmulatedAnalytics::resource_event(const ResourceEvent& event) {
  if (!check_started("resource")) return;
  if (event.currency.empty() || event.item_type.empty() || event.item_id.empty()) {
    return reject(std::string(kGame), "resource", "currency, item type and item id are required");
  }
  // Written as a negation so that NaN is refused along with 0 and negative amounts. The direction
  // is carried by `flow`, so spending is a positive amount too.
  if (!(event.amount > 0)) return reject(std::string(kGame), "resource", "amount must be above 0");
  AnalyticsRecord r = record(std::string(kGame), "resource");
  r.fields.emplace_back("flow", std::string(flow_name(event.flow)));
  r.fields.emplace_back("currency", event.currency);
  r.fields.emplace_back("amount", event.amount);
  r.fields.emplace_back("item_type", event.item_type);
  r.fields.emplace_back("item_id", event.item_id);
  game_event(std::move(r));
}

void EmulatedAnalytics::ad_event(const AdEvent& event) {
  if (!check_started("ad")) return;
  AnalyticsRecord r = record(std::string(kGame), "ad");
  r.fields.emplace_back("action", std::string(ad_action_name(event.action)));
  r.fields.emplace_back("ad_type", std::string(ad_type_name(event.type)));
  r.fields.emplace_back("network", event.network);
  r.fields.emplace_back("placement", event.placement);
  // A duration of 0 counts as measured and is written; a negative one leaves the field out.
  if (event.duration_ms >= 0) r.fields.emplace_back("duration_ms", event.duration_ms);
  game_event(std::move(r));
}

// The amount and the cart type are written as given, without a check.
void EmulatedAnalytics::business_event(const BusinessEvent& event) {
  if (!check_started("business")) return;
  if (event.currency.empty() || event.item_type.empty() || event.item_id.empty()) {
    return reject(std::string(kGame), "business", "currency, item type and item id are required");
  }
  AnalyticsRecord r = record(std::string(kGame), "business");
  r.fields.emplace_back("currency", event.currency);
  r.fields.emplace_back("amount", event.amount);
  r.fields.emplace_back("item_type", event.item_type);
  r.fields.emplace_back("item_id", event.item_id);
  r.fields.emplace_back("cart_type", event.cart_type);
  game_event(std::move(r));
}

void EmulatedAnalytics::error_event(ErrorSeverity severity, std::string_view message) {
  if (!check_started("error")) return;
  AnalyticsRecord r = record(std::string(kGame), "error");
  r.fields.emplace_back("severity", std::string(severity_name(severity)));
  r.fields.emplace_back("message", std::string(message));
  game_event(std::move(r));
}

// Works before initialize(), so dimensions set early are already on the first events.
void EmulatedAnalytics::set_custom_dimension(int slot, std::string_view value) {
  // Also keeps the index below within the array.
  if (slot < 1 || slot > kCustomDimensions) {
    return reject(std::string(kGame), "custom_dimension", "slot " + std::to_string(slot) + " is not 1 to 3");
  }
  // Slot 1 lands at index 0. An empty value still fills the slot and is then added to events as
  // empty text.
  dimensions_[slot - 1] = std::string(value);
  AnalyticsRecord r = record(std::string(kGame), "custom_dimension");
  r.fields.emplace_back("slot", std::int64_t{slot});
  r.fields.emplace_back("value", std::string(value));
  // Bypasses game_event(), so this record does not repeat the dimensions.
  sink_->write(r);
}

// Starting a name again replaces its timer and drops the time it had run.
void EmulatedAnalytics::start_timer(std::string_view name) {
  timers_.insert_or_assign(std::string(name), Timer{utc_now_(), 0, false});
}

// Adds the stretch since the last start or resume to `ran_us`. A second pause must do nothing, or
// the same stretch would count twice.
void EmulatedAnalytics::pause_timer(std::string_view name) {
  auto it = timers_.find(name);
  if (it == timers_.end() || it->second.paused) return;
  it->second.ran_us += utc_now_() - it->second.started_us;
  it->second.paused = true;
}

void EmulatedAnalytics::resume_timer(std::string_view name) {
  auto it = timers_.find(name);
  // Resuming a running timer would move its start forward and lose the time since then.
  if (it == timers_.end() || !it->second.paused) return;
  it->second.started_us = utc_now_();
  it->second.paused = false;
}

// Started at 1,000,000, paused at 4,000,000, resumed at 10,000,000 and stopped at 12,500,000, a
// timer ran 3,000,000 + 2,500,000 µs and gives 5500. It is erased, so a second stop gives -1.
std::int64_t EmulatedAnalytics::stop_timer(std::string_view name) {
  auto it = timers_.find(name);
  if (it == timers_.end()) return -1;
  Timer timer = it->second;
  timers_.erase(it);
  // A paused timer has its last stretch added already.
  if (!timer.paused) timer.ran_us += utc_now_() - timer.started_us;
  return timer.ran_us / 1000;
}

std::string EmulatedAnalytics::remote_config_value(std::string_view key, std::string_view fallback) const {
  // Until initialize() even a known key gives the fallback, as if the values had not arrived.
  // Afterwards a key with an empty text gives that text, not the fallback.
  if (!initialized_) return std::string(fallback);
  auto it = remote_values_.find(key);
  return it == remote_values_.end() ? std::string(fallback) : it->second;
}

void EmulatedAnalytics::attribution_event(std::string_view token) {
  if (!is_token(token)) {
    return reject("attribution", token, "event token must be 6 letters or digits");
  }
  AnalyticsRecord r = record("attribution", "event");
  r.fields.emplace_back("token", std::string(token));
  sink_->write(r);
}

// Writes the same kind of record as the plain overload; the three revenue fields tell them apart.
void EmulatedAnalytics::attribution_event(std::string_view token, const AttributionRevenue& revenue) {
  if (!is_token(token)) {
    return reject("attribution", token, "event token must be 6 letters or digits");
  }
  AnalyticsRecord r = record("attribution", "event");
  r.fields.emplace_back("token", std::string(token));
  r.fields.emplace_back("revenue", revenue.revenue);
  r.fields.emplace_back("currency", revenue.currency);
  r.fields.emplace_back("transaction_id", revenue.transaction_id);
  sink_->write(r);
}

void EmulatedAnalytics::revenue_event(const RevenueEvent& event) {
  // Only these two are required; price and currency are written unchecked.
  if (event.name.empty() || event.purchase_token.empty()) {
    return reject("revenue", "revenue", "event name and purchase token are required");
  }
  AnalyticsRecord r = record("revenue", "revenue");
  r.fields.emplace_back("name", event.name);
  r.fields.emplace_back("price", event.price);
  r.fields.emplace_back("currency", event.currency);
  r.fields.emplace_back("purchase_token", event.purchase_token);
  sink_->write(r);
}

void EmulatedAnalytics::start_session_recording(std::string_view api_key) {
  // A refused start leaves `recording_` as it was, so a recording already running goes on.
  if (api_key.empty()) return reject("recording", "start", "an API key is required");
  recording_ = true;
  // The key itself stays out of the log.
  sink_->write(record("recording", "start"));
}

// The user id stands in this record alone; later recording events do not repeat it.
void EmulatedAnalytics::set_recording_user(std::string_view user_id) {
  if (!recording_) return reject("recording", "user", "session recording not started");
  AnalyticsRecord r = record("recording", "user");
  r.fields.emplace_back("user_id", std::string(user_id));
  sink_->write(r);
}

void EmulatedAnalytics::recording_event(std::string_view name) {
  if (!recording_) return reject("recording", name, "session recording not started");
  AnalyticsRecord r = record("recording", "event");
  r.fields.emplace_back("name", std::string(name));
  sink_->write(r);
}

}  // namespace platform::analytics
