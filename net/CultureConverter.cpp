/*
 * Converts between numbers and text without consulting the locale, because from_chars and fmt's
 * plain format both ignore it.
 */
#include "net/CultureConverter.h"

#include <fmt/format.h>

#include <charconv>

namespace NetWork {

namespace {
template <class T>
std::optional<T> Parse(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars does not accept a leading plus, so "+2.5" has to become "2.5" first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up: "1,5" stops at the comma and "12x" at the letter, so both give
  // nullopt, as does a value out of range.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}
}  // namespace

std::optional<float> CultureConverter::ToSingle(std::string_view text) { return Parse<float>(text); }
std::optional<double> CultureConverter::ToDouble(std::string_view text) { return Parse<double>(text); }
std::string CultureConverter::ToString(double value) { return fmt::format("{}", value); }

}  // namespace NetWork
