// MarkFields reads an output's mark in QUILLBAY.POS: "name=value" fields
// separated by single blanks, each name of lower-case letters and each value
// of digits, lower-case letters and '-'.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace quillbay {

class MarkFields {
 public:
  // Whether mark is such a text, with at least one field.
  static bool wellFormed(std::string_view mark);

  // mark must outlive the fields; a text that is not well formed has none.
  explicit MarkFields(std::string_view mark);

  // The value of the field called name; nothing when there is none.
  std::optional<std::string_view> text(std::string_view name) const;
  // The value as a decimal number without leading zeros; nothing when it is not one.
  std::optional<std::uint64_t> number(std::string_view name) const;
  // The value as 16 hexadecimal digits; nothing when it is not that.
  std::optional<std::uint64_t> hexNumber(std::string_view name) const;

 private:
  std::vector<std::pair<std::string_view, std::string_view>> fields_;
};

}  // namespace quillbay
