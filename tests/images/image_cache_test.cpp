// Pictures by address from a real server on loopback: decoded, kept on disk, shared, refused
// over their budget, and faded in on screen.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/NetworkFrames.h"
#include "app/images/ImageCache.h"
#include "app/images/RemoteImage.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/graphic.h"
#include "platform/net/download_cache.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "tests/net/echo_server.h"
#include "tests/support/hostile_png.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using client::ImageCache;
using engine::render::Image;

// Emptied before use, so that a file left by an earlier run can't be served or pass for a cached
// download.
std::filesystem::path fresh_folder(const std::string& name) {
  const auto folder = test_support::own_temp_dir(name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The stream is a temporary that closes at the end of the statement, so the whole file is on disk
// before the caller goes on.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A picture whose pixels differ, so that it does not compress to nothing.
std::vector<std::uint8_t> picture_png(int width, int height) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The casts keep the low eight bits, so the values wrap: at x = 63, 63 * 7 = 441 is stored
      // as 185.
      image.at(x, y) = engine::Pixel{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                                     static_cast<std::uint8_t>((x * y) & 255), 255};
    }
  }
  return image.encode_png();
}

// Each test gets a running server, an empty disk folder and an ImageCache on top of a
// DownloadCache. Answers come only while the pump is run, which the helpers do until their reply
// is in.
class ImageCacheTest : public ::testing::Test {
 protected:
  ImageCacheTest() {
    // Members are set up before the constructor body, so the server is already running on this
    // folder when the files are written into it.
    write_file(served_ / "avatar.png", picture_png(64, 32));
    write_file(served_ / "hostile.png", test_support::png_claiming(16384, 16384));
    // Opens like a PNG, then goes wrong inside the eight-byte signature.
    write_file(served_ / "broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  }

  struct Loaded {
    ImageCache::Picture picture;
    std::string error;
  };
  // Turns the callback into a return value by running the pump until it has been called. After 20
  // seconds without an answer the expectation fails and an empty Loaded comes back, so callers
  // check the picture before they use it.
  Loaded load(ImageCache& cache, const std::string& url) {
    std::optional<Loaded> got;
    cache.load(url, [&](ImageCache::Picture p, const std::string& e) { got = Loaded{std::move(p), e}; });
    // The answer has to come later from the pump, even for a picture already in memory, so that a
    // caller can finish its own set-up first.
    EXPECT_FALSE(got) << "answered inside load()";
    EXPECT_TRUE(pump_.run_until([&] { return got.has_value(); }, 20s));
    return got.value_or(Loaded{});
  }
  // Asks the server for its own tally, a JSON object of counts by path. A path it doesn't list
  // counts as 0.
  int hits(const std::string& path) {
    std::optional<platform::net::HttpResponse> reply;
    platform::net::HttpRequest request;
    request.url = server_->url("/hits");
    http_->send(request, [&](platform::net::HttpResponse r) { reply = std::move(r); });
    EXPECT_TRUE(pump_.run_until([&] { return reply.has_value(); }, 10s));
    return nlohmann::json::parse(reply->body).value(path, 0);
  }

  std::filesystem::path served_ = fresh_folder("image-cache-served");
  std::filesystem::path disk_ = fresh_folder("image-cache-disk");
  // Optional so that a test can stop the server halfway with reset().
  std::optional<net_test::EchoServer> server_{std::in_place, nullptr, served_.string()};
  // The order of these members matters: the client uses the pump, the downloads use both, and the
  // picture cache uses the downloads. They are destroyed in reverse, so none outlives what it was
  // given.
  platform::net::IoPump pump_;
  std::unique_ptr<platform::net::HttpClient> http_ = platform::net::make_http_client(pump_);
  platform::net::DownloadCache downloads_{pump_, *http_, disk_};
  ImageCache cache_{pump_, downloads_};
};

TEST_F(ImageCacheTest, APictureIsDownloadedOnceThenServedFromMemoryAndDisk) {
  const std::string url = server_->url("/files/avatar.png");
  const Loaded first = load(cache_, url);
  ASSERT_NE(first.picture, nullptr) << first.error;
  EXPECT_EQ(first.picture->width(), 64);
  EXPECT_EQ(first.picture->height(), 32);
  // From the formula in picture_png: 3 * 7 = 21, 2 * 13 = 26, 3 * 2 = 6. PNG loses nothing, so the
  // match is exact.
  EXPECT_EQ(first.picture->at(3, 2), (engine::Pixel{21, 26, 6, 255}));
  EXPECT_TRUE(std::filesystem::exists(downloads_.disk_path(url)));

  const Loaded again = load(cache_, url);
  // Compares pointers, not pixels: a second decoding would have made another object.
  EXPECT_EQ(again.picture, first.picture) << "the same picture from memory";
  EXPECT_EQ(hits("/files/avatar.png"), 1);

  // A later run, with the server gone: the disk copy is enough.
  server_.reset();
  // Both caches are new and hold nothing in memory; only the folder is carried over from the first
  // run.
  platform::net::DownloadCache downloads(pump_, *http_, disk_);
  ImageCache later(pump_, downloads);
  const Loaded from_disk = load(later, url);
  ASSERT_NE(from_disk.picture, nullptr) << from_disk.error;
  EXPECT_EQ(from_disk.picture->at(3, 2), first.picture->at(3, 2));
}

// The pump doesn't run inside the loop, so all five requests are waiting together. Each callback
// must still be called, though the server sees one request.
TEST_F(ImageCacheTest, ManyAskingAtOnceShareOneDownload) {
  int answered = 0;
  for (int i = 0; i < 5; ++i) {
    cache_.load(server_->url("/files/avatar.png"), [&](ImageCache::Picture p, const std::string&) {
      EXPECT_NE(p, nullptr);
      ++answered;
    });
  }
  ASSERT_TRUE(pump_.run_until([&] { return answered == 5; }, 20s));
  EXPECT_EQ(hits("/files/avatar.png"), 1);
}

TEST_F(ImageCacheTest, APictureOverItsBudgetOrBrokenIsRefusedAndNotKept) {
  // Shares the downloads with cache_ and differs in its limits, so the same server files can be
  // tried against a smaller budget.
  ImageCache tight(pump_, downloads_, {.max_bytes = 500, .max_pixels = 2048 * 2048, .max_side = 4096});
  struct Case {
    const char* what;
    ImageCache& cache;
    std::string file;
    std::string reason;
  };
  const Case cases[] = {
      {"a tiny file claiming 16384 x 16384 pixels", cache_, "hostile.png", "over the budget"},
      {"more bytes than the budget", tight, "avatar.png", "larger than 500 bytes"},
      {"not a picture", cache_, "broken.png", "not a readable PNG"},
      {"no such file", cache_, "missing.png", "HTTP status 404"},
  };
  // Guards the second case: if the picture compressed to 500 bytes or fewer, the tight cache would
  // rightly accept it.
  ASSERT_GT(picture_png(64, 32).size(), 500u);
  for (const auto& c : cases) {
    const std::string url = server_->url("/files/" + c.file);
    const Loaded got = load(c.cache, url);
    EXPECT_EQ(got.picture, nullptr) << c.what;
    EXPECT_NE(got.error.find(c.reason), std::string::npos) << c.what << ": " << got.error;
    // A refused answer left on disk would be found again by the next load of that address.
    EXPECT_FALSE(std::filesystem::exists(downloads_.disk_path(url))) << c.what;
  }
  EXPECT_EQ(cache_.pictures_in_memory(), 0u);
}

TEST_F(ImageCacheTest, ARemoteImageFadesInOnceItsPictureArrives) {
  engine::testing::Harness h;
  // Ties the pump to the engine's frames: the loops below only step frames, and the picture still
  // arrives.
  client::NetworkFrames network(h.engine(), pump_);
  auto& box =
      engine::testing::add_box(engine::testing::add_canvas(h.scene(), "Canvas"), "Avatar", {540, 960}, {200, 100});
  auto& remote = box.add_component<client::RemoteImage>();
  remote.cache = &cache_;
  remote.fade_seconds = 0.5f;
  remote.url = server_->url("/files/avatar.png");
  auto* image = box.get_component<engine::ui::Image>();
  h.step_frames(1);
  EXPECT_EQ(image->color.a, 0) << "clear while loading";
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!remote.loaded() && std::chrono::steady_clock::now() < deadline) {
    // Gives the server real time to answer between frames.
    std::this_thread::sleep_for(1ms);
    h.step_frames(1);
  }
  ASSERT_TRUE(remote.loaded()) << remote.error();
  ASSERT_NE(image->sprite, nullptr);
  EXPECT_EQ(image->sprite->image->width(), 64);
  // Half of the 0.5 second fade, so alpha should be near 0.5. The bounds are wide because the fade
  // may already have begun in the loop above.
  h.step_seconds(0.25);
  EXPECT_GT(image->color.a, 0.1f);
  EXPECT_LT(image->color.a, 0.9f);
  // By now 0.75 seconds have passed, more than the fade takes, and alpha must stop at exactly 1.
  h.step_seconds(0.5);
  EXPECT_EQ(image->color.a, 1);

  // A clear, empty slot in a template: the picture shows fully, a failure leaves the slot clear.
  for (const auto& [file, alpha] : {std::pair{"/files/avatar.png", 1.f}, std::pair{"/files/broken.png", 0.f}}) {
    auto& slot = engine::testing::add_box(box, std::string("Slot ") + file, {540, 960}, {100, 100});
    // Starts clear, so the final alpha shows whether the component made the slot visible (1) or
    // left it alone (0).
    slot.get_component<engine::ui::Image>()->color.a = 0;
    auto& picture = slot.add_component<client::RemoteImage>();
    picture.cache = &cache_;
    picture.fade_seconds = 0;
    picture.url = server_->url(file);
    const auto until = std::chrono::steady_clock::now() + 20s;
    // A failure sets error() and never loaded(), so both have to end the wait.
    while (!picture.loaded() && picture.error().empty() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(1ms);
      h.step_frames(1);
    }
    h.step_frames(2);
    EXPECT_EQ(slot.get_component<engine::ui::Image>()->color.a, alpha) << file;
  }

  // Destroyed while loading: no callback reaches it (the sanitizer build sees one that does).
  auto& other = engine::testing::add_box(box, "Other", {540, 960}, {10, 10});
  auto& late = other.add_component<client::RemoteImage>();
  late.cache = &cache_;
  late.url = server_->url("/slow?ms=200");
  // One frame lets the component start its load; destroyed before that, there would be no pending
  // callback to test.
  h.step_frames(1);
  other.destroy();
  h.step_frames(1);
  // Longer than the 200 ms asked of the server, so the reply comes in after the component is gone.
  pump_.run_for(400ms);
  h.step_frames(2);
}

}  // namespace
