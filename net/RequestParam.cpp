#include "net/RequestParam.h"

#include <fmt/format.h>

namespace NetWork {

std::string RequestParam::TextOf(const ParamValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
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

}  // namespace NetWork
