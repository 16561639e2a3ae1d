/*
 * Two table-driven tests of the static card number helpers: the checksum over a digit string, and
 * the brand name and index read from the first digits. A failing row prints its number.
 */
#include <gtest/gtest.h>

#include "pay/CreditCard.h"

namespace {

using NetWorkPayC::CreditCard;

struct LuhnCase {
  const char* number;
  bool valid;
};

TEST(CreditCardTest, LuhnChecksum) {
  // Doubling every second digit of 79927398713 from the right, and taking 9 off results above 9,
  // gives a sum of 70, a multiple of ten. With 0 as the last digit the sum is 67, so it fails.
  const LuhnCase cases[] = {
      {"4111111111111111", true},
      {"4111111111111112", false},
      {"79927398713", true},
      {"79927398710", false},
      {"5500005555555559", true},
      {"378282246310005", true},
      {"36148900647913", true},
      {"1234567812345678", false},
      {"0", true},
      {"", true},                      // callers check the length first
      {"4111 1111 1111 1111", false},  // anything but digits never passes
      {"411111111111111a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CreditCard::IsLuhnValid(c.number), c.valid) << c.number;
}

struct BrandCase {
  const char* number;
  const char* brand;
  int idx;
};

TEST(CreditCardTest, BrandFromTheFirstDigits) {
  // Name and index are checked apart because they don't go together: 5612 has index 1 but no name,
  // and 4a11 still gets index 0 from its first digit.
  const BrandCase cases[] = {
      {"5012", "Maestro", 1},
      {"5812", "Maestro", 1},
      {"6312", "Maestro", -1},
      {"6712", "Maestro", -1},
      {"5100", "Master", 1},
      {"5599", "Master", 1},
      {"3530", "JCB", -1},
      {"3714", "Master", 2},
      {"6212", "Unionpay", -1},
      {"4111", "Visa", 0},
      {"4", "", -1},
      {"5612", "", 1},
      {"6011", "Discover", -1},
      {"6500", "Discover", -1},
      {"7012", "Gasoline", -1},
      {"3012", "", -1},
      {"9999", "", -1},
      {"4a11", "", 0},
      {"a411", "", -1},
      {"", "", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CreditCard::GetBINName(c.number), c.brand) << c.number;
    EXPECT_EQ(CreditCard::GetBINNameIdx(c.number), c.idx) << c.number;
  }
}

}  // namespace
