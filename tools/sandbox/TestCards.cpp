/*
 * Maps a card number to its outcome through a fixed table, and an outcome to the name of its
 * launch step. OutcomeOf makes no checksum test: a mistyped number is declined like an unknown
 * one, and LuhnValid tells them apart.
 */
#include "tools/sandbox/TestCards.h"

namespace Korvane::Sandbox {

const std::vector<TestCard>& TestCards::All() {
  static const std::vector<TestCard> cards{
      {"4242424242424242", CardOutcome::PaidAtOnce, "Visa, paid at once"},
      {"5555555555554444", CardOutcome::PaidAtOnce, "Mastercard, paid at once"},
      {"4000000000000002", CardOutcome::Declined, "Visa, declined"},
      {"4000000000003220", CardOutcome::WebViewCheck, "Visa, verification page in the game"},
      {"4000000000003063", CardOutcome::BrowserCheck, "Visa, verification in the system browser"},
  };
  return cards;
}

CardOutcome TestCards::OutcomeOf(std::string_view digits) {
  for (const auto& c : All())
    if (c.number == digits) return c.outcome;
  return CardOutcome::Declined;
}

bool TestCards::LuhnValid(std::string_view digits) {
  if (digits.size() < 12 || digits.size() > 19) return false;
  int sum = 0;
  bool twice = false;
  // Doubling starts at the second digit from the right, so the walk runs backwards and the check
  // digit counts once.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it < '0' || *it > '9') return false;
    int d = *it - '0';
    if (twice) {
      d *= 2;
      // Subtracting 9 adds the two digits of the doubled value: 7 gives 14, and 14 - 9 = 5 = 1 +
      // 4.
      if (d > 9) d -= 9;
    }
    sum += d;
    twice = !twice;
  }
  return sum % 10 == 0;
}

const char* TestCards::StepOf(CardOutcome outcome) {
  switch (outcome) {
    case CardOutcome::PaidAtOnce:
      return "complete";
    case CardOutcome::Declined:
      return "wait_form";
    case CardOutcome::WebViewCheck:
      return "webview";
    case CardOutcome::BrowserCheck:
      return "browser";
  }
  return "wait_form";
}

}  // namespace Korvane::Sandbox
