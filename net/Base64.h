#pragma once
// Standard Base64 (RFC 4648 alphabet, '=' padding) of raw bytes held in strings.

#include <optional>
#include <string>
#include <string_view>

namespace NetWork {

class Base64 {
 public:
  static std::string Encode(std::string_view bytes);
  // None for text that is not Base64; white space between groups is skipped.
  static std::optional<std::string> Decode(std::string_view text);
};

}  // namespace NetWork
