#pragma once
// Message digests written as lower-case hexadecimal, as both servers expect their signatures.

#include <string>
#include <string_view>

namespace NetWork {

class HashUtils {
 public:
  static std::string Sha1Hex(std::string_view bytes);  // 40 characters
  static std::string Md5Hex(std::string_view bytes);   // 32 characters
  static std::string ToHex(std::string_view bytes);
};

}  // namespace NetWork
