#pragma once
// A contact-us button: a press opens a pre-filled support mail and hides the button's parent.
// On waking it takes over the button on its object (the layout's own listeners are dropped).

#include <string>
#include <vector>

#include "engine/Component.h"

namespace NetWorkPayC {

class ContactUsUI : public Engine::Component {
 public:
  static constexpr const char* SupportEmailBody =
      "{0}\n------------------------------\nPlease tell us how can we help you:\n";

  // "mailto:<support address>?subject=Contact us&body=<escaped body>".
  // Orders still pending are named after the device lines ("Pending orders: A, B"), so support
  // can look them up.
  static std::string MailtoUrl(const std::string& serverEmail, int userId, const std::string& appVersion,
                               const std::string& deviceModel, const std::string& operatingSystem,
                               const std::vector<std::string>& pendingOrders = {});
  // The same for this device, the current settings and the purchase journal.
  static std::string MailtoUrl();

  void Awake() override;

  // What a press does: opens the mail and hides the parent object.
  void OnContactUs();
  // The last address handed to the mail application.
  std::string lastOpenedUrl;
};

}  // namespace NetWorkPayC
