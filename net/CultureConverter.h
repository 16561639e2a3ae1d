#pragma once
// Number text in the fixed "en-US" form (period as decimal separator), whatever the device's
// locale says.

#include <optional>
#include <string>
#include <string_view>

namespace NetWork {

class CultureConverter {
 public:
  static std::optional<float> ToSingle(std::string_view text);
  static std::optional<double> ToDouble(std::string_view text);
  static std::string ToString(double value);  // shortest text that reads back the same
};

}  // namespace NetWork
