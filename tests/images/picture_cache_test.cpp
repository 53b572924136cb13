/*
 * Tests the picture budget on raw bytes, then the whole way of a picture from a local server
 * through the downloader, the disk folder and the decoder to the texture of a RawImage. One server
 * process and its folder serve the whole PictureCache suite, so request counts add up from test to
 * test and are mostly compared with a count taken earlier. The downloader and the decoded pictures
 * sit behind static calls of RemoteImage; set-up replaces them and tear-down clears them. Nothing
 * arrives by itself: the shared IoPump and the harness frames have to be stepped in turn.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/testing/harness.h"
#include "engine/testing/ui_nodes.h"
#include "engine/ui/graphic.h"
#include "platform/images/image_downloads.h"
#include "platform/images/picture_budget.h"
#include "platform/net/http_client.h"
#include "platform/net/io_pump.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_servers.h"
#include "ui/RemoteImage.h"
#include "ui/ShellComponents.h"

namespace {

namespace fs = std::filesystem;
namespace images = platform::images;
using Kavlo::Controllers::RemoteImage;

void write_file(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends one PNG chunk: length, four-letter type, data and checksum. The length counts the data
// alone, while the checksum covers type and data, which is why `start` is taken after the length
// is written.
void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  const auto put32 = [&](std::uint32_t v) {
    // PNG numbers are big-endian, highest byte first: 16000 is written as 00 00 3E 80.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  put32(static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32(static_cast<std::uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

// A real, decodable PNG of `side`² black pixels at one bit each: a few kilobytes that decode
// to side² × 4 bytes.
std::vector<std::uint8_t> bomb_png(std::uint32_t side) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> header;
  // Width and height take four bytes each; with the five bytes below they make the 13 bytes of an
  // IHDR chunk.
  for (std::uint32_t v : {side, side})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<std::uint8_t>(v >> shift));
  header.insert(header.end(), {1, 0, 0, 0, 0});  // 1 bit grey, no interlace
  chunk(png, "IHDR", header);
  // For a side of 16000 this is 1 + 2000 = 2001 bytes a row, so about 32 MB of raw data before
  // compression.
  const std::size_t row = 1 + (side + 7) / 8;  // filter byte and the bits
  // Zeros serve for both parts of a row: filter type 0 means unfiltered, and a 0 bit is black.
  std::vector<std::uint8_t> raw(row * side, 0);
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  // packed_size goes in as the room available and comes out as the bytes used, so the buffer is
  // cut to it afterwards.
  compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> small_png(int width, int height, engine::Color color) {
  return engine::render::Image(width, height, color).encode_png();
}

// The highest memory use of the process so far, which Linux gives in kilobytes. It never falls, so
// only the growth between two readings says anything, and memory used below an earlier peak
// doesn't show.
long peak_kilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(PictureBudget, ChecksTheBytesAndTheHeaderBeforeAnyDecoding) {
  // At most 100,000 bytes and 10,000 pixels. A 100x100 picture fits exactly, and one more column
  // makes 10,100 pixels, which is refused.
  const images::PictureBudget budget{100'000, 100 * 100};
  EXPECT_NO_THROW(images::check_picture(small_png(100, 100, engine::Color::white()), budget));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const std::vector<Case> refused = {
      {"too many pixels", small_png(101, 100, engine::Color::white()), "101x100 pixels is over the budget"},
      {"a bomb", bomb_png(16000), "16000x16000 pixels is over the budget"},
      {"too many bytes", std::vector<std::uint8_t>(100'001, 0), "100001 bytes is over the budget"},
      {"not a picture", {'<', 'h', 't', 'm', 'l', '>'}, "not a PNG picture"},
      {"no pixels", small_png(1, 1, engine::Color::white()), "picture without pixels"},
  };
  // Copied, because the table is const and one case changes its bytes first.
  for (auto c : refused) {
    // Bytes 16 to 19 hold the width, after the 8-byte signature and the length and type of the
    // first chunk. The checksum no longer matches, but the refusal must still be the one about
    // pixels.
    if (std::string(c.name) == "no pixels") std::fill(c.bytes.begin() + 16, c.bytes.begin() + 20, 0);
    try {
      images::check_picture(c.bytes, budget);
      // Reached only if nothing was thrown. An exception of another type isn't caught here and
      // fails the test too.
      ADD_FAILURE() << c.name << " passed";
    } catch (const images::PictureRefused& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

// The picture server on a loopback port, serving a folder of this test's pictures.
class PictureServer {
 public:
  explicit PictureServer(const fs::path& folder)
      : process_("the picture fixture", {"node", "server.mjs", folder.string()},
                 std::string(TRAMZO_SOURCE_DIR) + "/tests/fixtures/picture-server", {}) {
    // The server reports its port on its output: "listening 40123" gives "40123", and other lines
    // give an empty string, which isn't taken as the answer.
    port_ = process_.wait_for(
        [](const std::string& line) {
          std::smatch match;
          static const std::regex kListening(R"(^listening (\d+)$)");
          return std::regex_search(line, match, kListening) ? match[1].str() : std::string();
        },
        std::chrono::seconds(30));
  }
  std::string url(const std::string& name) const { return "http://127.0.0.1:" + port_ + "/p/" + name; }
  const std::string& port() const { return port_; }

 private:
  test_support::ServerProcess process_;
  std::string port_;
};

class PictureCache : public ::testing::Test {
 protected:
  // Runs once for the suite. The folder is emptied and filled before the server starts on it.
  static void SetUpTestSuite() {
    pictures_ = new fs::path(test_support::temp_dir() / "picture-server");
    fs::remove_all(*pictures_);
    fs::create_directories(*pictures_);
    write_file(*pictures_ / "red.png", small_png(40, 20, engine::Color::rgb(0xff0000)));
    write_file(*pictures_ / "blue.png", small_png(10, 10, engine::Color::rgb(0x0000ff)));
    write_file(*pictures_ / "bomb.png", bomb_png(16000));
    write_file(*pictures_ / "page.png", {'<', 'h', 't', 'm', 'l', '>'});
    server_ = new PictureServer(*pictures_);
  }
  static void TearDownTestSuite() {
    delete server_;
    delete pictures_;
  }

  // The disk folder is named after the running test, so no test finds pictures cached by another.
  void SetUp() override {
    disk_ =
        test_support::temp_dir() / "picture-cache" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removed and not created again, so that a test can tell from its absence that nothing was
    // written.
    fs::remove_all(disk_);
    Kavlo::Controllers::RegisterShellComponents();
    // Has to follow the lines above, since the new downloader is given disk_.
    new_run();
    canvas_ = &engine::testing::add_canvas(h.scene(), "Canvas");
  }
  // The static state of RemoteImage would otherwise outlive the fixture. This runs while the
  // harness and its scene still exist.
  void TearDown() override {
    RemoteImage::UseDownloads(nullptr);
    RemoteImage::ForgetDecoded();
  }

  // What a new start of the app has: nothing decoded, a new downloader over the same disk.
  void new_run() {
    RemoteImage::ForgetDecoded();
    RemoteImage::UseDownloads(std::make_unique<images::ImageDownloads>(platform::net::process_http_client(), disk_));
  }

  engine::ui::RawImage& add_image(const std::string& name) {
    engine::Node& node = engine::testing::add_box(*canvas_, name, {540, 960}, {200, 200}, false);
    return node.add_component<engine::ui::RawImage>();
  }

  // Steps the network for 5 ms and then one frame, over and over, until done() holds or 20 seconds
  // have passed. The condition is tested before each step, so the loop stops right after the frame
  // that met it, early enough to see a fade begin.
  template <class Done>
  bool run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(5));
      h.step_frames(1);
    }
    return true;
  }
  // For tests that something does not happen: twenty rounds give a late reply time to do its
  // damage.
  void settle() {
    for (int i = 0; i < 20; ++i) {
      platform::net::IoPump::shared().run_for(std::chrono::milliseconds(5));
      h.step_frames(1);
    }
  }

  // How often the server was asked for `name`.
  int served(const std::string& name) {
    platform::net::HttpRequest request;
    request.url = "http://127.0.0.1:" + server_->port() + "/count";
    std::optional<platform::net::HttpResponse> reply;
    platform::net::process_http_client().send(request, [&](platform::net::HttpResponse r) { reply = std::move(r); });
    // Runs the network only; no frame is stepped, so asking for a count moves no fade on.
    platform::net::IoPump::shared().run_until([&] { return reply.has_value(); }, std::chrono::seconds(10));
    std::smatch found;
    const std::regex count("\"" + name + "\":(\\d+)");
    // A body with "red.png":1 gives 1. A name never asked for, or no reply in time, gives 0.
    return reply && std::regex_search(reply->body, found, count) ? std::stoi(found[1].str()) : 0;
  }

  // Shared by the suite: made in SetUpTestSuite and deleted in TearDownTestSuite.
  static inline fs::path* pictures_ = nullptr;
  static inline PictureServer* server_ = nullptr;
  engine::LogCapture log_;
  engine::testing::Harness h;
  fs::path disk_;
  engine::Node* canvas_ = nullptr;
};

TEST_F(PictureCache, APictureFadesInAndComesFromTheDiskNextTime) {
  auto& image = add_image("Avatar");
  RemoteImage::Load(image, server_->url("red.png"));
  ASSERT_TRUE(run_until([&] { return image.texture != nullptr; }));
  EXPECT_EQ(image.texture->width(), 40);
  EXPECT_EQ(image.texture->height(), 20);
  EXPECT_EQ(image.texture->color(3, 3), engine::Color::rgb(0xff0000));
  EXPECT_LT(image.color.a, 0.5f);  // fading in
  // A little more than the fade takes, so that alpha has reached exactly 1.
  h.step_seconds(RemoteImage::FadeSeconds + 0.05);
  EXPECT_EQ(image.color.a, 1.0f);

  new_run();
  auto& again = add_image("Again");
  RemoteImage::Load(again, server_->url("red.png"));
  // Neither the pump nor a frame has run since Load, so the texture must have been set inside the
  // call.
  EXPECT_NE(again.texture, nullptr);  // read from the disk at once
  // An absolute count, which holds because no test declared before this one asks for red.png.
  EXPECT_EQ(served("red.png"), 1);
}

// The last argument of Load turns the disk off. With the decoded pictures forgotten in new_run,
// the second load has nowhere but the server to turn to.
TEST_F(PictureCache, WithoutTheDiskCacheEveryRunDownloadsAndNothingIsKept) {
  auto& image = add_image("Avatar");
  RemoteImage::Load(image, server_->url("blue.png"), false);
  ASSERT_TRUE(run_until([&] { return image.texture != nullptr; }));
  const int before = served("blue.png");
  new_run();
  auto& again = add_image("Again");
  RemoteImage::Load(again, server_->url("blue.png"), false);
  ASSERT_TRUE(run_until([&] { return again.texture != nullptr; }));
  EXPECT_EQ(served("blue.png"), before + 1);
  EXPECT_FALSE(fs::exists(disk_));
}

// Both loads are made before the pump runs, so the second one meets the first still under way.
// Equal texture pointers show that the picture was also decoded once.
TEST_F(PictureCache, ImagesOfOneAddressShareOneDownloadAndOnePicture) {
  const int before = served("blue.png");
  auto& first = add_image("First");
  auto& second = add_image("Second");
  RemoteImage::Load(first, server_->url("blue.png"), false);
  RemoteImage::Load(second, server_->url("blue.png"), false);
  ASSERT_TRUE(run_until([&] { return first.texture && second.texture; }));
  EXPECT_EQ(first.texture, second.texture);
  EXPECT_EQ(served("blue.png"), before + 1);
}

TEST_F(PictureCache, TheLastAddressGivenToAnImageWins) {
  auto& image = add_image("Avatar");
  RemoteImage::Load(image, server_->url("red.png"), false);
  RemoteImage::Load(image, server_->url("blue.png"), false);
  ASSERT_TRUE(run_until([&] { return image.texture != nullptr; }));
  // Without this wait the test could pass just before a late red.png replaced the blue picture.
  // The width tells them apart: blue is 10 wide, red is 40.
  settle();
  EXPECT_EQ(image.texture->width(), 10);
}

TEST_F(PictureCache, AHostilePictureIsRefusedWithoutItsAllocation) {
  // The decoder takes sides up to 16384, so only the budget stands between this file of a few
  // kilobytes and a gigabyte of pixels.
  auto& image = add_image("Avatar");
  const long before = peak_kilobytes();
  RemoteImage::Load(image, server_->url("bomb.png"));
  // A refused picture never sets a texture, so the log message is the sign that the load has
  // ended.
  ASSERT_TRUE(run_until([&] { return log_.contains("bomb.png"); }));
  EXPECT_EQ(image.texture, nullptr);
  EXPECT_TRUE(log_.contains("16000x16000 pixels is over the budget")) << log_.entries().back().message;
  // Allows 256 MB for everything else in the load, about a quarter of what the decoded pixels
  // would need.
  EXPECT_LT(peak_kilobytes() - before, 256 * 1024);  // the pixels would take 1,000,000 KB
  EXPECT_FALSE(fs::exists(disk_));                   // nothing of it is kept
}

TEST_F(PictureCache, FailuresLeaveTheImageAsItWas) {
  auto& image = add_image("Avatar");
  // Two kinds of failure: the first file isn't on the server, the second is delivered but holds
  // HTML.
  for (const std::string name : {"missing.png", "page.png"}) {
    RemoteImage::Load(image, server_->url(name));
    ASSERT_TRUE(run_until([&] { return log_.contains(name); })) << name;
  }
  EXPECT_TRUE(log_.contains("HTTP 404"));
  EXPECT_TRUE(log_.contains("not a PNG picture"));
  EXPECT_EQ(image.texture, nullptr);
}

TEST_F(PictureCache, AnImageGoneBeforeItsPictureCameIsLeftAlone) {
  auto& image = add_image("Avatar");
  auto& other = add_image("Other");
  RemoteImage::Load(image, server_->url("red.png"), false);
  RemoteImage::Load(other, server_->url("red.png"), false);
  // Destroyed before the pump runs, so the reply is sure to come later. `other` waits for the same
  // address, and its texture proves that the reply was handed out.
  image.node().destroy();
  ASSERT_TRUE(run_until([&] { return other.texture != nullptr; }));
}

}  // namespace
