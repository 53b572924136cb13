/*
 * Describes a mini-game with its names, colours, timings and unlock state, and wraps a list of
 * such entries with a user name and a date for local storage. The same MiniGameTypeModel serves
 * the catalogue, the averages on a profile page and the saved averages, so a change to it reaches
 * all three.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/serialization/field_table.h"

namespace Kavlo::Models {

// One mini-game of the catalogue.
struct MiniGameTypeModel {
  std::int32_t id = 0;
  std::optional<std::string> name;
  // The brain type and the game type are plain integers. This record does not limit their range,
  // so code that switches on them needs a branch for unexpected values.
  std::int32_t brainType = 0;
  std::int32_t miniGameType = 0;
  std::int32_t questionNumber = 0;
  std::optional<std::string> persianName;
  std::optional<std::string> persianTitle;
  float wrongDelay = 0;
  std::optional<std::string> color1;
  std::optional<std::string> color2;
  std::int32_t unlockLevel = 0;
  bool isUnlocked = false;
  std::int32_t tryingNumber = 0;
  std::optional<std::string> difficultyLevel;
  // The key equals the member name, hence a single string in the table. Because the comparison
  // below is exact, averages that differ only by rounding make two entries unequal.
  float average_time = 0;
  float answeringTime = 0;

  bool operator==(const MiniGameTypeModel&) const = default;
};

constexpr auto describe(std::type_identity<MiniGameTypeModel>) {
  using R = MiniGameTypeModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>(
      "MiniGameTypeModel", field("id", &R::id), field("name", &R::name),
      field("brainType", "brain_type", &R::brainType), field("miniGameType", "mini_game_type", &R::miniGameType),
      field("questionNumber", "question_number", &R::questionNumber),
      field("persianName", "persian_name", &R::persianName),
      field("persianTitle", "persian_title", &R::persianTitle), field("wrongDelay", "wrong_delay", &R::wrongDelay),
      field("color1", &R::color1), field("color2", &R::color2),
      field("unlockLevel", "unlock_level", &R::unlockLevel), field("isUnlocked", "is_unlocked", &R::isUnlocked),
      field("tryingNumber", "trying_number", &R::tryingNumber),
      field("difficultyLevel", "difficulty_level", &R::difficultyLevel),
      field("average_time", &R::average_time), field("answeringTime", "answering_time", &R::answeringTime));
}

// Kept in the session file only; its fields carry no keys of their own.
struct SavedMiniGameAverageModel {
  // The averages belong to one user and carry a date. The record checks neither, so a reader has
  // to compare both before using the list.
  std::optional<std::string> username;
  std::optional<std::string> validDate;
  // Each entry goes through MiniGameTypeModel's table, so the inner objects have keys such as
  // "brain_type" even though the outer names are the members' own.
  std::vector<MiniGameTypeModel> miniGameAverages;

  bool operator==(const SavedMiniGameAverageModel&) const = default;
};

constexpr auto describe(std::type_identity<SavedMiniGameAverageModel>) {
  using R = SavedMiniGameAverageModel;
  using tramzo::serialization::field;
  return tramzo::serialization::record<R>("SavedMiniGameAverageModel", field("username", &R::username),
                                          field("validDate", &R::validDate),
                                          field("miniGameAverages", &R::miniGameAverages));
}

}  // namespace Kavlo::Models
