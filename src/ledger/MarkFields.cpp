/*
 * Splits a mark into name and value views once, in the constructor, and answers look-ups from
 * them. split() takes all or nothing: one bad field leaves no fields at all, so text(), number()
 * and hexNumber() then give nothing.
 */
#include "ledger/MarkFields.h"

#include <algorithm>

namespace quillbay {

namespace {

bool nameByte(char c) { return c >= 'a' && c <= 'z'; }
bool valueByte(char c) { return nameByte(c) || (c >= '0' && c <= '9') || c == '-'; }

// The fields of mark, or none when it is not well formed.
std::vector<std::pair<std::string_view, std::string_view>> split(std::string_view mark) {
  std::vector<std::pair<std::string_view, std::string_view>> fields;
  while (!mark.empty()) {
    const std::string_view field = mark.substr(0, mark.find(' '));
    mark.remove_prefix(field.size());
    if (!mark.empty()) {
      mark.remove_prefix(1);
      // A blank at the end is refused; a doubled blank leaves an empty field, which the check for
      // '=' refuses.
      if (mark.empty()) return {};
    }
    const std::size_t equals = field.find('=');
    if (equals == 0 || equals == std::string_view::npos || equals + 1 == field.size()) return {};
    const std::string_view name = field.substr(0, equals);
    const std::string_view value = field.substr(equals + 1);
    if (!std::all_of(name.begin(), name.end(), nameByte) ||
        !std::all_of(value.begin(), value.end(), valueByte)) {
      return {};
    }
    fields.emplace_back(name, value);
  }
  return fields;
}

}  // namespace

bool MarkFields::wellFormed(std::string_view mark) { return !split(mark).empty(); }

MarkFields::MarkFields(std::string_view mark) : fields_(split(mark)) {}

std::optional<std::string_view> MarkFields::text(std::string_view name) const {
  // The first of two fields with the same name wins, as split() does not refuse duplicates.
  for (const auto& [field, value] : fields_) {
    if (field == name) return value;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> MarkFields::number(std::string_view name) const {
  const std::optional<std::string_view> digits = text(name);
  // Nineteen digits are at most 9999999999999999999, below 2^64, so the sum cannot overflow; a
  // value of 20 digits is refused even if it would fit.
  if (!digits || digits->size() > 19 || (digits->size() > 1 && digits->front() == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : *digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<std::uint64_t> MarkFields::hexNumber(std::string_view name) const {
  const std::optional<std::string_view> digits = text(name);
  if (!digits || digits->size() != 16) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : *digits) {
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (digit < 0) return std::nullopt;
    // Sixteen digits of four bits fill the 64 exactly; fourteen zeros and "1f" give 31.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return value;
}

}  // namespace quillbay
