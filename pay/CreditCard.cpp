/*
 * Checks and classifies card numbers given as plain digit text, without keeping any state.
 * Separators are not stripped, so a space or dash fails the checksum.
 */
#include "pay/CreditCard.h"

namespace NetWorkPayC {

bool CreditCard::IsLuhnValid(const std::string& cardNumber) {
  int sum = 0;
  bool doubled = false;
  for (auto it = cardNumber.rbegin(); it != cardNumber.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int d = *it - '0';
    if (doubled) {
      d *= 2;
      // Subtracting 9 equals adding the two digits: 7 doubles to 14, which gives 5. For "59", 9
      // plus 1 (from 5 doubled) is 10, so it passes.
      if (d >= 10) d -= 9;
    }
    sum += d;
    doubled = !doubled;
  }
  return sum % 10 == 0;
}

std::string CreditCard::GetBINName(const std::string& cardNumber) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (cardNumber.size() < 2 || !digit(cardNumber[0]) || !digit(cardNumber[1])) return "";
  int two = (cardNumber[0] - '0') * 10 + (cardNumber[1] - '0');
  // Two-digit prefixes are tested before the first digit alone; otherwise 62 would come out as
  // Discover.
  if (two == 50 || two == 58 || two == 63 || two == 67) return "Maestro";
  if (two >= 51 && two <= 55) return "Master";
  if (two == 35) return "JCB";
  if (two == 37) return "Master";
  if (two == 62) return "Unionpay";
  switch (cardNumber[0]) {
    case '4':
      return "Visa";
    case '6':
      return "Discover";
    case '7':
      return "Gasoline";
    default:
      return "";  // 5 outside the ranges above, and every other first digit
  }
}

int CreditCard::GetBINNameIdx(const std::string& cardNumber) {
  if (cardNumber.size() < 2) return -1;
  if (cardNumber.compare(0, 2, "37") == 0) return 2;
  if (cardNumber[0] == '5') return 1;
  if (cardNumber[0] == '4') return 0;
  return -1;
}

}  // namespace NetWorkPayC
