// Message framing and MessagePack payloads.
#include <gtest/gtest.h>

#include "match/RoomMessages.h"
#include "platform/room/errors.h"
#include "platform/room/message_value.h"
#include "platform/room/protocol.h"
#include "tests/room_client/exact_buffer.h"

namespace {

using namespace Project::Game::Scripts;
using platform::room::decode_message_pack;
using platform::room::MessageCode;
using platform::room::MessageValue;
using platform::room::parse_server_message;
using platform::room::ProtocolError;

// Takes two digits at a time, so "0dac" gives 0x0d and 0xac. Empty text gives no bytes, a last
// unpaired digit is ignored, and std::stoi throws if a pair does not start with a hex digit.
std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(RoomMessages, UpdatePointsIsOneFloat32PointInTheServersFraming) {
  // In the expected bytes, 0d is the message code and ac opens a 12-byte string. 83 opens a map of
  // three pairs, and each 91 ca is a one-element array holding a float32; 1.5f is 3fc00000.
  const auto bytes = platform::room::encode_room_data(message::kUpdatePoints, UpdatePointsPayload(true, 1.5f, 2.5f));
  // 13, "updatePoints", {"isNewLine": true, "xLines": [1.5f], "yLines": [2.5f]}
  EXPECT_EQ(bytes, Hex("0dac757064617465506f696e747383a969734e65774c696e65c3a6784c696e657391ca3fc00000a6794c696e657391ca40200000"));
  // Whole coordinates stay floats.
  const auto whole = platform::room::encode_message_pack(UpdatePointsPayload(false, 3.0f, 0.0f));
  // 3.0f must be written as ca40400000 and 0.0f as ca00000000, not shortened to the one-byte
  // integers 03 and 00.
  EXPECT_EQ(whole, Hex("83a969734e65774c696e65c2a6784c696e657391ca40400000a6794c696e657391ca00000000"));
}

TEST(RoomMessages, NextCarriesTheWholeRecognitionImage) {
  std::vector<float> image(kRecognitionImageSize);
  // A ramp that restarts after 255, so a value shows its place in the image: index 300 holds 300 -
  // 256 = 44, checked below.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>(i % 256);
  const MessageValue payload = NextPayload(12, 3, image);
  EXPECT_EQ(payload.find("word")->as_int(), 12);
  EXPECT_EQ(payload.find("currentPaint")->as_int(), 3);
  ASSERT_EQ(payload.find("image")->items().size(), 1024u);
  EXPECT_EQ(payload.find("image")->items()[300].as_double(), 44.0);
  // An image of another length is refused with an exception, not padded or cut: 1000 values are
  // not the 1024 needed.
  EXPECT_THROW(NextPayload(12, 3, std::vector<float>(1000)), std::invalid_argument);
}

TEST(RoomMessages, PayloadReadersRefuseOtherShapes) {
  const auto record = MessageValue::object({{"coin", MessageValue::integer(5)}});
  EXPECT_EQ(ReadInteger(MessageValue::integer(25)), 25);
  EXPECT_EQ(ReadInteger(MessageValue::float64(25.0)), 25);
  EXPECT_EQ(ReadInteger(MessageValue::float64(2.5)), std::nullopt);
  // 2 to the power 40 does not fit the 32-bit result, so it must be refused and not truncated.
  EXPECT_EQ(ReadInteger(MessageValue::integer(1ll << 40)), std::nullopt);
  EXPECT_EQ(ReadInteger(MessageValue::string("25")), std::nullopt);

  const auto users = ReadUsersInfo(MessageValue::object({{"7", record}}));
  ASSERT_TRUE(users);
  EXPECT_EQ(users->at("7").find("coin")->as_int(), 5);
  EXPECT_FALSE(ReadUsersInfo(MessageValue::object({{"7", MessageValue::integer(1)}})));
  EXPECT_FALSE(ReadUsersInfo(MessageValue::array({})));

  const auto rewards = ReadRewards(MessageValue::array(
      {MessageValue::object({{"b", record}}), MessageValue::object({{"a", record}})}));
  ASSERT_TRUE(rewards);
  EXPECT_EQ((*rewards)[0].first, "b");
  EXPECT_EQ((*rewards)[1].first, "a");
  // Each array element names exactly one session; two keys in one object would leave their order
  // open.
  EXPECT_FALSE(ReadRewards(MessageValue::array({MessageValue::object({{"a", record}, {"b", record}})})));
  EXPECT_FALSE(ReadRewards(MessageValue::object({{"a", record}})));
}

TEST(MessagePack, DecodesWhatItEncodes) {
  // The values sit past the small encodings: -70000 needs more than 16 bits, 4000000000 exceeds
  // the signed 32-bit range, and 300 characters exceed a one-byte length. The whole double is 2 to
  // the power 64, too large for a 64-bit integer. The Persian word has more UTF-8 bytes than
  // letters, so lengths must count bytes.
  const MessageValue value = MessageValue::object({
      {"n", MessageValue()},
      {"b", MessageValue::boolean(false)},
      {"i", MessageValue::integer(-70000)},
      {"u", MessageValue::integer(4000000000ll)},
      {"f", MessageValue::float32(0.25f)},
      {"d", MessageValue::float64(1e100)},
      {"whole", MessageValue::float64(18446744073709551616.0)},
      {"s", MessageValue::string(std::string(300, 'x'))},
      {"a", MessageValue::array({MessageValue::integer(1), MessageValue::string("دو")})},
  });
  const auto bytes = platform::room::encode_message_pack(value);
  EXPECT_EQ(decode_message_pack(bytes.data(), bytes.size()), value);
}

TEST(MessagePack, RefusesMalformedAndOversizeInput) {
  // Several headers promise more than follows: a5 announces five bytes and gets three, 82
  // announces two pairs and gets one, and dd7fffffff announces 2147483647 elements and gets none.
  // The nesting case wraps a nil in 40 one-element arrays.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"truncated string", "a5616263"},
      {"truncated map", "82a161c0"},
      {"deep nesting", [] { std::string t; for (int i = 0; i < 40; ++i) t += "91"; return t + "c0"; }()},
      {"huge array header", "dd7fffffff"},
      {"huge string header", "dbffffffff41"},
      {"trailing bytes", "c0c0"},
      {"extension value", "d40100"},
      {"reserved byte", "c1"},
  };
  for (const auto& [what, hex] : cases) {
    const tramzo::test::ExactBuffer bytes(Hex(hex));
    EXPECT_THROW(decode_message_pack(bytes.data(), bytes.size()), ProtocolError) << what;
  }
}

TEST(RoomProtocol, ParsesTheServersMessageCodes) {
  {
    // The error code's two bytes come low byte first: 77 10 is 0x1077, or 4215. The text after it
    // has the prefix ad for 13 bytes.
    const auto bytes = Hex("0b" "cd7710" "ad6f6e41757468206661696c6564");
    const auto m = parse_server_message(bytes.data(), bytes.size());
    EXPECT_EQ(m.code, MessageCode::Error);
    EXPECT_EQ(m.error_code, 4215);
    EXPECT_EQ(m.error_message, "onAuth failed");
  }
  {
    const auto bytes = Hex("0d" "05" "2a");  // numeric type 5, payload 42
    const auto m = parse_server_message(bytes.data(), bytes.size());
    // A numeric type is handed on as its decimal text, so listeners can look up both kinds by
    // string.
    EXPECT_EQ(m.type, "5");
    EXPECT_EQ(m.payload.as_int(), 42);
  }
  {
    // The serializer name has a plain length byte, 06, before it. The two bytes left over are the
    // ones m.size counts.
    const auto bytes = Hex("0a" "06" "736368656d61" "ff01");
    const auto m = parse_server_message(bytes.data(), bytes.size());
    EXPECT_EQ(m.serializer, "schema");
    EXPECT_EQ(m.size, 2u);
  }
  // The serializer name announces nine bytes but has four, and the error code lacks its second
  // byte. In the last case the type "test" is sound and only the payload c1 is bad, so a payload
  // failure must surface as the same ProtocolError.
  const std::vector<std::pair<const char*, std::string>> refused = {
      {"empty", ""},
      {"unknown code", "63"},
      {"schema-encoded message", "1001"},
      {"truncated serializer name", "0a0973636865"},
      {"truncated error", "0bcd87"},
      {"room data without a type", "0d"},
      {"room data with a bad payload", "0da474657374c1"},
  };
  for (const auto& [what, hex] : refused) {
    const tramzo::test::ExactBuffer bytes(Hex(hex));
    EXPECT_THROW(parse_server_message(bytes.data(), bytes.size()), ProtocolError) << what;
  }
}

}  // namespace
