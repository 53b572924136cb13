#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tramzo::serialization {

// A reply or file that does not fit its record. The message names where the fault is,
// e.g. "UserModel.AvatarItems.Brain: expected a whole number, got an object".
class ParseError : public std::runtime_error {
 public:
  explicit ParseError(std::string reason) : ParseError({}, std::move(reason)) {}
  ParseError(std::string path, std::string reason)
      : std::runtime_error(path.empty() ? reason : path + ": " + reason),
        path_(std::move(path)),
        reason_(std::move(reason)) {}

  const std::string& path() const { return path_; }

  // The same fault seen from the list that holds the faulty item.
  ParseError within_item(std::size_t index) const {
    std::string segment(1, '[');
    segment += std::to_string(index);
    segment += ']';
    return within(segment);
  }
  const std::string& reason() const { return reason_; }

  // The same fault seen one level up: `segment` is a field name or an "[index]".
  ParseError within(std::string_view segment) const {
    std::string path(segment);
    if (!path_.empty()) {
      if (path_.front() != '[') path += '.';
      path += path_;
    }
    return ParseError(std::move(path), reason_);
  }

 private:
  std::string path_;
  std::string reason_;
};

}  // namespace tramzo::serialization
