/*
 * Keeps channels, scheduled notifications and the recently shown ones in memory, and writes them
 * all to one JSON file after a change. The constructor loads that file; registering, sending and
 * cancelling edit the lists and save. poll() moves what is due from the scheduled list to the
 * delivered one, saves, and only then tells the listeners. open_from() searches the delivered
 * list, which is loaded too, so a notification shown in an earlier run can still be opened. A
 * channel has to be registered before anything is sent on it.
 */
#include "platform/notifications/desktop_notifications.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/serialization/atomic_file.h"

namespace platform::notifications {

// The caller sees this as a const PermissionRequest, while asking_ shares the same object so that
// poll() can change the status the caller reads.
class DesktopNotifications::Request final : public PermissionRequest {
 public:
  PermissionStatus status() const override { return status_; }
  void answer(PermissionStatus status) { status_ = status; }

 private:
  PermissionStatus status_ = PermissionStatus::RequestPending;
};

namespace {

using nlohmann::json;

// The keys must match those in channel_from(). Importance is stored as its number (Low 0, Default
// 1, High 2), so reordering the enum would change the meaning of existing files.
json channel_json(const Channel& c) {
  return {{"id", c.id},
          {"name", c.name},
          {"description", c.description},
          {"importance", static_cast<int>(c.importance)},
          {"enable_lights", c.enable_lights},
          {"can_bypass_dnd", c.can_bypass_dnd},
          {"can_show_badge", c.can_show_badge}};
}

// at() throws on a missing key and get() on a wrong type; with the range check below, one bad
// entry makes load() reject the whole file. An importance of 3, for example, is refused before the
// cast.
Channel channel_from(const json& j) {
  Channel c;
  c.id = j.at("id").get<std::string>();
  c.name = j.at("name").get<std::string>();
  c.description = j.at("description").get<std::string>();
  const int importance = j.at("importance").get<int>();
  if (importance < 0 || importance > static_cast<int>(Importance::High)) throw std::out_of_range("importance");
  c.importance = static_cast<Importance>(importance);
  c.enable_lights = j.at("enable_lights").get<bool>();
  c.can_bypass_dnd = j.at("can_bypass_dnd").get<bool>();
  c.can_show_badge = j.at("can_show_badge").get<bool>();
  return c;
}

// Serves both the scheduled and the delivered list, with the notification's own fields flattened
// beside the id.
json scheduled_json(const ScheduledNotification& s) {
  const Notification& n = s.notification;
  return {{"id", s.id},
          {"channel_id", s.channel_id},
          {"title", n.title},
          {"text", n.text},
          {"small_icon", n.small_icon},
          {"large_icon", n.large_icon},
          {"fire_time_us", n.fire_time_us},
          {"repeat_interval_us", n.repeat_interval_us}};
}

ScheduledNotification scheduled_from(const json& j) {
  ScheduledNotification s;
  s.id = j.at("id").get<int>();
  s.channel_id = j.at("channel_id").get<std::string>();
  Notification& n = s.notification;
  n.title = j.at("title").get<std::string>();
  n.text = j.at("text").get<std::string>();
  n.small_icon = j.at("small_icon").get<std::string>();
  n.large_icon = j.at("large_icon").get<std::string>();
  n.fire_time_us = j.at("fire_time_us").get<std::int64_t>();
  n.repeat_interval_us = j.at("repeat_interval_us").get<std::int64_t>();
  if (n.repeat_interval_us < 0) throw std::out_of_range("repeat_interval_us");
  return s;
}

}  // namespace

DesktopNotifications::DesktopNotifications(std::filesystem::path file, UtcNow utc_now)
    : file_(std::move(file)), utc_now_(std::move(utc_now)) {
  load();
}

void DesktopNotifications::load() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  // Closed before parsing, because the rename in the catch block would fail on Windows with the
  // file still open.
  in.close();
  try {
    const json j = json::parse(text.str());
    int next_id = j.at("next_id").get<int>();
    // Everything is read into locals and moved to the members only once the last check has passed,
    // so a damaged file leaves the service empty and not half filled.
    std::vector<Channel> channels;
    std::vector<ScheduledNotification> scheduled;
    std::vector<ScheduledNotification> delivered;
    for (const auto& c : j.at("channels")) channels.push_back(channel_from(c));
    for (const auto& s : j.at("scheduled")) scheduled.push_back(scheduled_from(s));
    for (const auto& s : j.at("delivered")) delivered.push_back(scheduled_from(s));
    if (next_id < 1) throw std::out_of_range("next_id");
    next_id_ = next_id;
    channels_ = std::move(channels);
    scheduled_ = std::move(scheduled);
    delivered_ = std::move(delivered);
  } catch (const std::exception& e) {
    load_problem_ = "notifications file " + file_.string() + " is unreadable (" + e.what() + "); kept aside";
    std::error_code ignored;
    std::filesystem::rename(file_, file_.string() + ".unreadable", ignored);
  }
}

void DesktopNotifications::save() const {
  json scheduled = json::array();
  json delivered = json::array();
  json channels = json::array();
  for (const auto& c : channels_) channels.push_back(channel_json(c));
  for (const auto& s : scheduled_) scheduled.push_back(scheduled_json(s));
  for (const auto& s : delivered_) delivered.push_back(scheduled_json(s));
  const json j = {{"next_id", next_id_}, {"channels", channels}, {"scheduled", scheduled}, {"delivered", delivered}};
  // A bare file name has an empty parent path, for which there is no folder to create.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path());
  tramzo::serialization::replace_file_atomically(file_, j.dump(2));
}

bool DesktopNotifications::has_channel(std::string_view id) const {
  return std::any_of(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.id == id; });
}

std::shared_ptr<const PermissionRequest> DesktopNotifications::request_permission() {
  auto request = std::make_shared<Request>();
  asking_.push_back(request);
  return request;
}

void DesktopNotifications::register_channel(const Channel& channel) {
  if (channel.id.empty()) throw std::invalid_argument("a notification channel needs an id");
  auto it = std::find_if(channels_.begin(), channels_.end(), [&](const Channel& c) { return c.id == channel.id; });
  if (it != channels_.end()) {
    // Registering an identical channel again, as a client may do at each start, costs no file
    // write.
    if (*it == channel) return;
    *it = channel;
  } else {
    channels_.push_back(channel);
  }
  save();
}

int DesktopNotifications::send_notification(const Notification& notification, std::string_view channel_id) {
  if (!has_channel(channel_id)) {
    throw std::invalid_argument("notification channel \"" + std::string(channel_id) + "\" is not registered");
  }
  if (notification.repeat_interval_us < 0) throw std::invalid_argument("negative notification repeat interval");
  // next_id_ is saved with the lists, so ids are not reused after a restart, nor after a cancel. A
  // fire time already past is accepted and shown at the next poll.
  const int id = next_id_++;
  scheduled_.push_back({id, std::string(channel_id), notification});
  save();
  return id;
}

// Touches only the scheduled list: a repeating notification stops, but one already shown can still
// be found by open_from().
void DesktopNotifications::cancel_notification(int id) {
  const auto gone = std::erase_if(scheduled_, [id](const ScheduledNotification& s) { return s.id == id; });
  if (gone > 0) save();
}

void DesktopNotifications::poll() {
  for (auto& request : asking_) request->answer(PermissionStatus::Allowed);
  asking_.clear();

  // Read once, so that the whole pass judges every entry against the same moment.
  const std::int64_t now = utc_now_();
  std::vector<ScheduledNotification> due;
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    Notification& n = it->notification;
    if (n.fire_time_us > now) {
      ++it;
      continue;
    }
    // Copied before the fire time moves on, so listeners and the delivered list get the time this
    // showing was due.
    due.push_back(*it);
    if (n.repeat_interval_us > 0) {
      // A phone asleep for several periods shows the notification once, not once per period.
      const std::int64_t missed = (now - n.fire_time_us) / n.repeat_interval_us + 1;
      // With fire time 100, interval 60 and now 250, missed is 150 / 60 + 1 = 3 and the next time
      // is 280. The + 1 puts it after now even when now equals the fire time.
      n.fire_time_us += missed * n.repeat_interval_us;
      ++it;
    } else {
      it = scheduled_.erase(it);
    }
  }
  // Polls with nothing due end here, so ordinary frames do not write the file.
  if (due.empty()) return;
  for (const auto& s : due) delivered_.push_back(s);
  // The oldest entries are at the front: 31 kept plus 3 new make 34, and the first 2 go.
  if (delivered_.size() > kDeliveredKept) {
    delivered_.erase(delivered_.begin(), delivered_.end() - static_cast<std::ptrdiff_t>(kDeliveredKept));
  }
  save();
  // Raised from the local copies after the save, so a listener may schedule or cancel without
  // disturbing this loop, and a failed save raises nothing.
  for (const auto& s : due) shown.emit(s);
}

// Searches from the newest, since a repeating notification leaves several entries with the same id
// and the latest showing is the one wanted. An entry already trimmed gives false and leaves
// opened_from_ unchanged.
bool DesktopNotifications::open_from(int id) {
  for (auto it = delivered_.rbegin(); it != delivered_.rend(); ++it) {
    if (it->id == id) {
      opened_from_ = *it;
      return true;
    }
  }
  return false;
}

}  // namespace platform::notifications
