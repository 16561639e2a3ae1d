#pragma once
// A contact-us button: a press opens a pre-filled support mail and hides the button's parent.
// On waking it takes over the button on its object (the layout's own listeners are dropped).

#include <string>

#include "engine/Component.h"

namespace NetWorkPayC {

class ContactUsUI : public Engine::Component {
 public:
  static constexpr const char* SupportEmailBody =
      "{0}\n------------------------------\nPlease tell us how can we help you:\n";

  // "mailto:<support address>?subject=Contact us&body=<escaped body>".
  static std::string MailtoUrl(const std::string& serverEmail, int userId, const std::string& appVersion,
                               const std::string& deviceModel, const std::string& operatingSystem);
  // The same for this device and the current settings.
  static std::string MailtoUrl();

  void Awake() override;

  // What a press does: opens the mail and hides the parent object.
  void OnContactUs();
  // The last address handed to the mail application.
  std::string lastOpenedUrl;
};

}  // namespace NetWorkPayC
