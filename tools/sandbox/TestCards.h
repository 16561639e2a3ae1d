#pragma once
// The sandbox's test cards. Each Luhn-valid number below leads to one answer of the card
// launch; any other valid number is declined, as a real test mode refuses live cards.

#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Sandbox {

enum class CardOutcome {
  PaidAtOnce,    // step "complete": the order is paid when the launch answers
  Declined,      // step "wait_form": the order fails
  WebViewCheck,  // step "webview": a verification page in the game's web view
  BrowserCheck,  // step "browser": the same page in the system browser
};

struct TestCard {
  std::string number;  // digits only
  CardOutcome outcome;
  std::string label;
};

class TestCards {
 public:
  static const std::vector<TestCard>& All();
  // The outcome for a card number (digits only); an unknown valid number is declined.
  static CardOutcome OutcomeOf(std::string_view digits);
  static bool LuhnValid(std::string_view digits);
  static const char* StepOf(CardOutcome outcome);
};

}  // namespace Korvane::Sandbox
