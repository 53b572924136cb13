/*
 * Drives the client from its command line to its running frames: options are parsed, then the
 * runner checks settings and scene names, opens what it needs and steps the frames. Results are
 * read from exit codes, where 0 is success and 2 a refusal, and from the two streams handed to the
 * runner. Output that libraries write straight to the process's standard error is captured
 * separately. The last test ties network completions to the engine's frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

#include "app/ClientOptions.h"
#include "app/ClientRunner.h"
#include "app/ClientScenes.h"
#include "app/DemoComponents.h"
#include "app/NetworkFrames.h"
#include "engine/audio/audio.h"
#include "engine/audio/stderr_capture.h"
#include "engine/core/core.h"
#include "engine/testing/harness.h"
#include "platform/net/io_pump.h"
#include "platform/net/timer.h"
#include "tests/support/scoped_env.h"

namespace {

TEST(ClientOptions, ReadsTheCommandLine) {
  const auto o = client::parse_client_options({"--headless", "--scene", "menu", "--frames", "60", "--data", "/tmp/d",
                                               "--setting", "app_version=2.0", "--setting", "support_mail=a=b"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.scene, "menu");
  EXPECT_EQ(o.frames, 60);
  EXPECT_EQ(o.data_folder, "/tmp/d");
  // Repeated settings are kept in the order given. A value may itself contain "=", so
  // "support_mail=a=b" has to come through whole.
  EXPECT_EQ(o.settings, (std::vector<std::string>{"app_version=2.0", "support_mail=a=b"}));
  const auto defaults = client::parse_client_options({});
  EXPECT_EQ(defaults.scene, "demo");
  EXPECT_EQ(defaults.frames, 0);
  EXPECT_FALSE(defaults.headless);
}

// Each message must quote the argument at fault. "12x" has to be refused outright, not read as 12,
// and an option at the end of the line with no value is an error too.
TEST(ClientOptions, RejectsBadArgumentsByName) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--frames", "12x"}, "'12x'"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--fullscreen"}, "unknown argument '--fullscreen'"},
      {{"--setting", "backend_url"}, "--setting wants KEY=VALUE"},
  };
  for (const auto& [args, says] : cases) {
    SCOPED_TRACE(says);
    try {
      client::parse_client_options(args);
      // Reached only when parsing did not throw. An exception of another type is not caught here
      // and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const client::OptionError& e) {
      EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
    }
  }
}

TEST(DemoScene, TurnsPulsesAndBlinksOverTwoSeconds) {
  engine::testing::Harness h;
  client::register_client_scenes(h.scenes());
  h.load_scene("demo");  // the first of the 120 frames
  ASSERT_EQ(h.scenes().active_scene_name(), "demo");
  h.step_frames(119);
  auto& scenes = h.scenes();
  engine::Node* wheel = scenes.find_node("Stage/Wheel");
  engine::Node* heart = scenes.find_node("Stage/Heart");
  engine::Node* light = scenes.find_node("Stage/Lamp/Light");
  ASSERT_TRUE(wheel && heart && light);
  // Loading counts as the first frame, so 120 frames of 0.016667 s have passed. At 90 degrees a
  // second that makes 180.0036 degrees.
  EXPECT_NEAR(wheel->transform().local_rotation(), 90.0 * 120 * 0.016667, 0.01);
  EXPECT_TRUE(h.engine().tweens().is_tweening(heart));
  // The pulse started in frame 1 and has run 119 frames: on its way down in its fourth
  // half-second loop, 1 + 0.25 · InOutSine(1 − 0.96675) = 1.000681.
  EXPECT_NEAR(heart->transform().local_scale().x, 1.000681, 1e-4);
  EXPECT_EQ(scenes.find_component<client::Blinker>()->blinks, 4);
  // An even number of toggles brings the light back to the state it started in.
  EXPECT_TRUE(light->active_self());  // four toggles
}

TEST(ClientRunner, RunsHeadlessFramesAndRefusesUnknownScenes) {
  std::ostringstream out, err;
  client::ClientOptions options;
  options.headless = true;
  options.frames = 30;
  EXPECT_EQ(client::run_client(options, out, err), 0);
  EXPECT_NE(out.str().find("ran 30 frames"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("scene 'demo'"), std::string::npos);

  // The same options and streams are used again with only the scene changed, so the refusal is due
  // to the name. The err stream may hold earlier text, hence the search instead of an exact match.
  options.scene = "nowhere";
  EXPECT_EQ(client::run_client(options, out, err), 2);
  EXPECT_NE(err.str().find("no scene named 'nowhere'"), std::string::npos);
}

TEST(ClientRunner, TimingsNameEveryStartUpStepAndFrameOnlyWhenAsked) {
  std::ostringstream out, err;
  client::ClientOptions options = client::parse_client_options({"--headless", "--frames", "3", "--timings"});
  ASSERT_EQ(client::run_client(options, out, err), 0);
  const std::string log = err.str();
  for (const char* step : {"components registered", "screen, sound and shell open", "scene 'demo' loaded",
                           "frame 0 of 'demo'", "frame 2 of 'demo'"})
    EXPECT_NE(log.find(step), std::string::npos) << step << " missing from:\n" << log;
  // Frames are numbered from 0, so three frames end with frame 2. A line for frame 3 would mean
  // one frame too many.
  EXPECT_EQ(log.find("frame 3 "), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 6) << log;  // three steps, three frames

  std::ostringstream quiet_out, quiet_err;
  // Runs once more with only the timings switched off, to show that the lines come from the option
  // and not from the run itself.
  options.timings = false;
  ASSERT_EQ(client::run_client(options, quiet_out, quiet_err), 0);
  EXPECT_EQ(quiet_err.str().find("timing:"), std::string::npos) << quiet_err.str();
}

// No display, and an audio device that cannot open anywhere (ALSA asked for a device that does
// not exist): opening either would leave a line on standard error.
test_support::ScopedEnv no_window_no_sound() {
  // The settings last as long as the returned object, so callers keep it in a named variable until
  // the end of the test.
  return {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_AUDIODRIVER", "alsa"},
          {"AUDIODEV", "tramzo_no_such_device"}};
}

TEST(ClientRunner, HelpAndListScenesAnswerWithoutOpeningAWindowOrSound) {
  const auto env = no_window_no_sound();
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"--help", {"usage: tramzo-client", "--list-scenes", "--help"}},
      {"-h", {"usage: tramzo-client"}},
      {"--list-scenes", {"demo\n", "draw\n", "gallery\n"}},
  };
  for (const auto& [arg, says] : cases) {
    SCOPED_TRACE(arg);
    std::ostringstream out, err;
    // Catches what libraries print to the real standard error, which would never reach the err
    // stream passed to the runner. Both must stay empty.
    engine::audio::StderrCapture process_err;
    const int code = client::run_client(client::parse_client_options({arg}), out, err);
    const std::string printed = process_err.finish();
    EXPECT_EQ(code, 0);
    for (const auto& text : says) EXPECT_NE(out.str().find(text), std::string::npos) << out.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(printed, "");
  }
}

// The setting is placed in the options directly, past the parser, and has a proper KEY=VALUE
// shape. The refusal therefore comes from the runner not knowing the key.
TEST(ClientRunner, ASettingItDoesNotKnowStopsItBeforeAnythingOpens) {
  std::ostringstream out, err;
  client::ClientOptions options;
  options.settings = {"backend_address=https://x"};
  EXPECT_EQ(client::run_client(options, out, err), 2);
  EXPECT_NE(err.str().find("unknown setting \"backend_address\""), std::string::npos) << err.str();
}

TEST(ClientRunner, AnUnknownSceneIsNamedWithTheKnownOnes) {
  std::ostringstream out, err;
  client::ClientOptions options;
  options.scene = "nope";
  EXPECT_EQ(client::run_client(options, out, err), 2);
  // A backward search limited to position 0 matches only at the very start, so nothing may be
  // printed before this message.
  EXPECT_EQ(err.str().rfind("tramzo-client: no scene named 'nope'; the known scenes are:\n", 0), 0u) << err.str();
  // The line breaks around each name pin it to a line of its own, so a longer name that contains
  // it would not pass.
  for (const char* known : {"\n  demo\n", "\n  draw\n", "\n  gallery\n"})
    EXPECT_NE(err.str().find(known), std::string::npos) << err.str();
}

TEST(ClientAudio, NoSoundCardIsOneLineOnStandardError) {
  const auto env = no_window_no_sound();
  engine::audio::StderrCapture process_err;
  std::string printed;
  {
    engine::audio::AudioSystem audio(false);
    // The capture ends while the audio system is still alive, so only what was printed on opening
    // is counted. Failure to open leaves a silent system that can say why, not an exception.
    printed = process_err.finish();
    EXPECT_TRUE(audio.silent());
    EXPECT_FALSE(audio.open_error().empty());
  }
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  EXPECT_NE(printed.find("no audio device"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace

namespace {

// Network completions run inside frames, at their start, and only while the pump is attached.
TEST(NetworkFrames, ThePumpIsPolledAtTheStartOfEachFrame) {
  engine::testing::Harness h;
  platform::net::IoPump pump;
  std::vector<bool> fired_in_frame;
  std::uint64_t fired_frame = 0;
  // A zero delay makes the timer due at once. Whether its callback has run then depends only on
  // the pump being polled.
  const auto timer = platform::net::Timer::start(pump, std::chrono::milliseconds(0), [&] {
    fired_in_frame.push_back(h.engine().in_frame());
    fired_frame = h.engine().frame_count();
  });
  {
    client::NetworkFrames network(h.engine(), pump);
    // Real time passes but no frame does, so the timer that is now due must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(fired_in_frame.empty()) << "completed outside a frame";
    const std::uint64_t before = h.engine().frame_count();
    h.step_frames(1);
    EXPECT_EQ(fired_in_frame, std::vector<bool>{true});
    // The completion belongs to the very next frame, not to the one after it.
    EXPECT_EQ(fired_frame, before + 1);
  }
  // The network object went out of scope above and took the polling with it. This timer also falls
  // due, but two more frames must leave the list at one entry.
  const auto later = platform::net::Timer::start(pump, std::chrono::milliseconds(0), [&] { fired_in_frame.push_back(true); });
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  h.step_frames(2);
  EXPECT_EQ(fired_in_frame.size(), 1u) << "polled after the pump was detached";
}

}  // namespace
