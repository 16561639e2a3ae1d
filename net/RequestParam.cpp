/*
 * Turns parameter values into text and prepares parameter lists for sending. SortByKey reorders
 * the caller's list in place, while OnePerKey leaves its input alone and returns a new list.
 */
#include "net/RequestParam.h"

#include <fmt/format.h>

#include <algorithm>

namespace NetWork {

std::string RequestParam::TextOf(const ParamValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        // The branches are resolved at compile time for each alternative, so a type added to
        // ParamValue falls to fmt unless it gets its own branch.
        if constexpr (std::is_same_v<T, std::monostate>)
          return {};
        else if constexpr (std::is_same_v<T, bool>)
          return x ? "True" : "False";
        else if constexpr (std::is_same_v<T, std::string>)
          return x;
        else
          return fmt::format("{}", x);
      },
      v);
}

std::string RequestParam::Text() const { return TextOf(value); }

void RequestParam::SortByKey(std::vector<RequestParam>& params) {
  std::stable_sort(params.begin(), params.end(),
                   [](const RequestParam& a, const RequestParam& b) { return a.key < b.key; });
}

std::vector<RequestParam> RequestParam::OnePerKey(const std::vector<RequestParam>& params) {
  std::vector<RequestParam> out;
  for (const auto& p : params) {
    auto same = std::find_if(out.begin(), out.end(), [&](const RequestParam& q) { return q.key == p.key; });
    if (same == out.end()) {
      out.push_back(p);
    } else {
      // Keeps the first position but takes the later value: a=1, b=2, a=3 becomes a=3, b=2.
      same->value = p.value;
    }
  }
  return out;
}

}  // namespace NetWork
