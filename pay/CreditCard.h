#pragma once
// Card-number checks: the Luhn checksum and the brand read from the first digits.

#include <string>

namespace NetWorkPayC {

class CreditCard {
 public:
  // The Luhn checksum over the digits, right to left. An empty number passes (callers check the
  // length first); a number holding anything but digits never does.
  static bool IsLuhnValid(const std::string& cardNumber);
  // "Visa", "Master", "Maestro", "JCB", "Unionpay", "Discover", "Gasoline" or "".
  static std::string GetBINName(const std::string& cardNumber);
  // 0 Visa, 1 a number starting with 5, 2 one starting with 37; -1 otherwise.
  static int GetBINNameIdx(const std::string& cardNumber);
};

}  // namespace NetWorkPayC
