// Message framing and MessagePack payloads.
#include <gtest/gtest.h>

#include "match/RoomMessages.h"
#include "platform/room/Errors.h"
#include "platform/room/MessageValue.h"
#include "platform/room/Protocol.h"

namespace {

using namespace Project::Game::Scripts;
using platform::room::DecodeMessagePack;
using platform::room::MessageCode;
using platform::room::MessageValue;
using platform::room::ParseServerMessage;
using platform::room::ProtocolError;

std::vector<std::uint8_t> Hex(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(RoomMessages, UpdatePointsIsOneFloat32PointInTheServersFraming) {
  const auto bytes = platform::room::EncodeRoomData(message::kUpdatePoints, UpdatePointsPayload(true, 1.5f, 2.5f));
  // 13, "updatePoints", {"isNewLine": true, "xLines": [1.5f], "yLines": [2.5f]}
  EXPECT_EQ(bytes, Hex("0dac757064617465506f696e747383a969734e65774c696e65c3a6784c696e657391ca3fc00000a6794c696e657391ca40200000"));
  // Whole coordinates stay floats.
  const auto whole = platform::room::EncodeMessagePack(UpdatePointsPayload(false, 3.0f, 0.0f));
  EXPECT_EQ(whole, Hex("83a969734e65774c696e65c2a6784c696e657391ca40400000a6794c696e657391ca00000000"));
}

TEST(RoomMessages, NextCarriesTheWholeRecognitionImage) {
  std::vector<float> image(kRecognitionImageSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<float>(i % 256);
  const MessageValue payload = NextPayload(12, 3, image);
  EXPECT_EQ(payload.Find("word")->AsInt(), 12);
  EXPECT_EQ(payload.Find("currentPaint")->AsInt(), 3);
  ASSERT_EQ(payload.Find("image")->Items().size(), 1024u);
  EXPECT_EQ(payload.Find("image")->Items()[300].AsDouble(), 44.0);
  EXPECT_THROW(NextPayload(12, 3, std::vector<float>(1000)), std::invalid_argument);
}

TEST(RoomMessages, PayloadReadersRefuseOtherShapes) {
  const auto record = MessageValue::Object({{"coin", MessageValue::Integer(5)}});
  EXPECT_EQ(ReadInteger(MessageValue::Integer(25)), 25);
  EXPECT_EQ(ReadInteger(MessageValue::Float64(25.0)), 25);
  EXPECT_EQ(ReadInteger(MessageValue::Float64(2.5)), std::nullopt);
  EXPECT_EQ(ReadInteger(MessageValue::Integer(1ll << 40)), std::nullopt);
  EXPECT_EQ(ReadInteger(MessageValue::String("25")), std::nullopt);

  const auto users = ReadUsersInfo(MessageValue::Object({{"7", record}}));
  ASSERT_TRUE(users);
  EXPECT_EQ(users->at("7").Find("coin")->AsInt(), 5);
  EXPECT_FALSE(ReadUsersInfo(MessageValue::Object({{"7", MessageValue::Integer(1)}})));
  EXPECT_FALSE(ReadUsersInfo(MessageValue::Array({})));

  const auto rewards = ReadRewards(MessageValue::Array(
      {MessageValue::Object({{"b", record}}), MessageValue::Object({{"a", record}})}));
  ASSERT_TRUE(rewards);
  EXPECT_EQ((*rewards)[0].first, "b");
  EXPECT_EQ((*rewards)[1].first, "a");
  EXPECT_FALSE(ReadRewards(MessageValue::Array({MessageValue::Object({{"a", record}, {"b", record}})})));
  EXPECT_FALSE(ReadRewards(MessageValue::Object({{"a", record}})));
}

TEST(MessagePack, DecodesWhatItEncodes) {
  const MessageValue value = MessageValue::Object({
      {"n", MessageValue()},
      {"b", MessageValue::Boolean(false)},
      {"i", MessageValue::Integer(-70000)},
      {"u", MessageValue::Integer(4000000000ll)},
      {"f", MessageValue::Float32(0.25f)},
      {"d", MessageValue::Float64(1e100)},
      {"whole", MessageValue::Float64(18446744073709551616.0)},
      {"s", MessageValue::String(std::string(300, 'x'))},
      {"a", MessageValue::Array({MessageValue::Integer(1), MessageValue::String("دو")})},
  });
  const auto bytes = platform::room::EncodeMessagePack(value);
  EXPECT_EQ(DecodeMessagePack(bytes.data(), bytes.size()), value);
}

TEST(MessagePack, RefusesMalformedAndOversizeInput) {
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
    const auto bytes = Hex(hex);
    EXPECT_THROW(DecodeMessagePack(bytes.data(), bytes.size()), ProtocolError) << what;
  }
}

TEST(RoomProtocol, ParsesTheServersMessageCodes) {
  {
    const auto bytes = Hex("0b" "cd7710" "ad6f6e41757468206661696c6564");
    const auto m = ParseServerMessage(bytes.data(), bytes.size());
    EXPECT_EQ(m.code, MessageCode::Error);
    EXPECT_EQ(m.errorCode, 4215);
    EXPECT_EQ(m.errorMessage, "onAuth failed");
  }
  {
    const auto bytes = Hex("0d" "05" "2a");  // numeric type 5, payload 42
    const auto m = ParseServerMessage(bytes.data(), bytes.size());
    EXPECT_EQ(m.type, "5");
    EXPECT_EQ(m.payload.AsInt(), 42);
  }
  {
    const auto bytes = Hex("0a" "06" "736368656d61" "ff01");
    const auto m = ParseServerMessage(bytes.data(), bytes.size());
    EXPECT_EQ(m.serializer, "schema");
    EXPECT_EQ(m.size, 2u);
  }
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
    const auto bytes = Hex(hex);
    EXPECT_THROW(ParseServerMessage(bytes.data(), bytes.size()), ProtocolError) << what;
  }
}

}  // namespace
