#pragma once
// The form of one back-end request: ordered name/value text fields, sent URL-encoded.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Kavlo::Controllers {

// Percent-encodes every byte of `text` (UTF-8) except letters, digits and "-._~", so that the
// result stands for exactly this text as a query value or form field, whatever was typed.
std::string PercentEncode(std::string_view text);

class WebForm {
 public:
  using Fields = std::vector<std::pair<std::string, std::string>>;

  void AddField(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
  // Whole numbers travel as their decimal text.
  void AddField(std::string name, std::int64_t value) { AddField(std::move(name), std::to_string(value)); }
  void AddField(std::string name, std::int32_t value) { AddField(std::move(name), std::int64_t{value}); }

  const Fields& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

  // "name=value&…" as application/x-www-form-urlencoded.
  std::string Encode() const;

 private:
  Fields fields_;
};

}  // namespace Kavlo::Controllers
