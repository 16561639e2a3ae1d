#pragma once
// One request parameter: a key and a value of one of the types the servers take. An empty
// value (monostate) is an absent value, which the wire forms leave out with a log line.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace NetWork {

using ParamValue = std::variant<std::monostate, int, unsigned, int64_t, uint64_t, float, double, bool, std::string>;

struct RequestParam {
  std::string key;
  ParamValue value;

  bool HasValue() const { return !std::holds_alternative<std::monostate>(value); }
  // The value's default text: integers in decimal, numbers in their shortest en-US form,
  // booleans as True/False, strings as they are.
  std::string Text() const;
  static std::string TextOf(const ParamValue& v);

  // Sorts by key, ascending; pairs with equal keys keep their order (the signing order).
  static void SortByKey(std::vector<RequestParam>& params);
  // What a JSON object made of `params` holds: one member per key, at the place the key came
  // first, with the value added last.
  static std::vector<RequestParam> OnePerKey(const std::vector<RequestParam>& params);
};

}  // namespace NetWork
