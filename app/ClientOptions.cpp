/*
 * Turns the argument list into a ClientOptions, starting from the struct's defaults and
 * overwriting a field for each option met. The list is walked once from left to right, and an
 * option with a value also consumes the argument after it. A repeated option keeps its last value,
 * except --setting, which collects them all in order. The first bad argument ends the parse with
 * an OptionError, so the caller gets a full result or none.
 */
#include "app/ClientOptions.h"

#include <charconv>
#include <cstdint>

namespace client {
namespace {

// std::from_chars ignores the locale and skips no leading spaces, so " 5" and "+5" are refused.
std::int64_t parse_count(const std::string& option, const std::string& text) {
  std::int64_t value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Text without digits or a number too big for 64 bits sets error. Trailing text leaves end
  // short: "12abc" stops at the a. "-5" parses whole, so the sign needs its own test.
  if (error != std::errc() || end != text.data() + text.size() || value < 0)
    throw OptionError(option + " wants a whole number of 0 or more, not '" + text + "'");
  return value;
}

}  // namespace

ClientOptions parse_client_options(const std::vector<std::string>& args) {
  ClientOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i on to the value, so the loop does not read it again as an option: in "--frames
    // --headless" the second word is taken as the count and refused. arg is bound to its element,
    // not to i, so it still names the option afterwards.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw OptionError(arg + " needs a value");
      return args[++i];
    };
    if (arg == "--scene") {
      options.scene = value();
      if (options.scene.empty()) throw OptionError("--scene needs a scene name");
    } else if (arg == "--frames") {
      options.frames = parse_count(arg, value());
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--screenshot") {
      options.screenshot = value();
      if (options.screenshot.empty()) throw OptionError("--screenshot needs a file name");
    } else if (arg == "--size") {
      const std::string& text = value();
      // Splits at the first x: "1080x1920" gives x = 4 and the parts "1080" and "1920". A second x
      // stays in the height part, where parse_count refuses it.
      const auto x = text.find('x');
      if (x == std::string::npos) throw OptionError("--size wants WIDTHxHEIGHT, not '" + text + "'");
      options.width = static_cast<int>(parse_count(arg, text.substr(0, x)));
      options.height = static_cast<int>(parse_count(arg, text.substr(x + 1)));
      if (options.width < 64 || options.height < 64 || options.width > 8192 || options.height > 8192)
        throw OptionError("--size wants each side between 64 and 8192 pixels, not '" + text + "'");
    } else if (arg == "--data") {
      options.data_folder = value();
    } else if (arg == "--setting") {
      const std::string& pair = value();
      // An empty pair fails the find, so front() is only reached on text that has a character. A
      // leading '=' would mean an empty key; an empty value, as in "key=", is accepted.
      if (pair.find('=') == std::string::npos || pair.front() == '=')
        throw OptionError("--setting wants KEY=VALUE, not '" + pair + "'");
      options.settings.push_back(pair);
    } else if (arg == "--from-notification") {
      const std::string& text = value();
      const std::int64_t id = parse_count(arg, text);
      // The range is checked in 64 bits before the cast to int. 0 is refused because the field
      // uses it for "no notification".
      if (id < 1 || id > INT32_MAX)
        throw OptionError("--from-notification wants a notification id, not '" + text + "'");
      options.from_notification = static_cast<int>(id);
    } else if (arg == "--play-match") {
      options.play_match = true;
    } else if (arg == "--exit-on-scene") {
      options.exit_on_scene = value();
      // An empty name would read as "option not given" in the frame loop, so it is refused here.
      if (options.exit_on_scene.empty()) throw OptionError("--exit-on-scene needs a scene name");
    } else if (arg == "--autoplay") {
      options.autoplay = true;
    } else if (arg == "--timings") {
      options.timings = true;
    } else if (arg == "--list-scenes") {
      options.list_scenes = true;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on after --help, so a bad argument later in the list still throws.
      options.help = true;
    } else {
      throw OptionError("unknown argument '" + arg + "'");
    }
  }
  return options;
}

// The defaults quoted here (demo, 1080x1920) repeat the initialisers in ClientOptions; change both
// together.
std::string client_usage() {
  return "usage: tramzo-client [--scene NAME] [--frames N] [--headless] [--screenshot FILE] [--size WxH]\n"
         "                     [--data DIR] [--setting KEY=VALUE]... [--from-notification ID] [--list-scenes]\n"
         "                     [--play-match] [--autoplay] [--exit-on-scene NAME] [--timings] [--help]\n"
         "  --scene NAME    first scene to load (default: demo)\n"
         "  --frames N      stop after N frames (default: run until the game quits)\n"
         "  --headless      no window; every frame advances the clock by 1/60 s\n"
         "  --screenshot F  after the last frame write the screen to the PNG file F\n"
         "                  (headless without --frames: after one frame)\n"
         "  --size WxH      screen size in pixels (default 1080x1920)\n"
         "  --data DIR      persistent data folder (preferences, session file, settings.json)\n"
         "  --setting K=V   replaces one setting of settings.json, e.g. backend_url=https://…\n"
         "  --from-notification ID\n"
         "                  start as if the shown notification ID had been tapped\n"
         "  --play-match    sign in, open the menu and play one match with the synthetic finger at a\n"
         "                  phone's pace (headless too), printing what it does; ends with the match\n"
         "  --autoplay      from the splash scene, let the first run play itself (welcome, guest sign-up,\n"
         "                  the first match with the synthetic finger), printing what happened\n"
         "  --exit-on-scene NAME\n"
         "                  quit after the first frame drawn with scene NAME active\n"
         "  --timings       write the wall and processor time of each start-up step and frame to stderr\n"
         "  --list-scenes   print the scenes the client knows and exit\n"
         "  --help, -h      print this and exit\n";
}

}  // namespace client
