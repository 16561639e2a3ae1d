/*
 * Builds a support mail address from device, user and order data and opens it when the button is
 * pressed. Awake connects the button to OnContactUs, which gathers the current values through the
 * MailtoUrl overload without arguments.
 */
#include "pay/ContactUsUI.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/SystemInfo.h"
#include "engine/ui/Button.h"
#include "net/HelperFuncs.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"

namespace NetWorkPayC {

using NetWork::HelperFuncs;

std::string ContactUsUI::MailtoUrl(const std::string& serverEmail, int userId, const std::string& appVersion,
                                   const std::string& deviceModel, const std::string& operatingSystem,
                                   const std::vector<std::string>& pendingOrders) {
  std::string info =
      fmt::format("ID:{0}\nVersion:{1}\nModel:{2}\n{3}", userId, appVersion, deviceModel, operatingSystem);
  if (!pendingOrders.empty()) info += fmt::format("\nPending orders: {0}", fmt::join(pendingOrders, ", "));
  // The device lines replace {0} in the template; fmt::runtime moves the check of that template
  // from compile time to this call.
  std::string body = fmt::format(fmt::runtime(SupportEmailBody), info);
  return "mailto:" + serverEmail + "?subject=Contact us&body=" + HelperFuncs::UrlEncode(body);
}

std::string ContactUsUI::MailtoUrl() {
  // Without a FunctionDefine instance the mail still opens, with an empty address and user ID 0.
  auto fd = FunctionDefine::Instance;
  return MailtoUrl(fd ? fd->serverEmail : std::string(), fd ? fd->userId : 0, Engine::Application::version(),
                   Engine::SystemInfo::deviceModel(), Engine::SystemInfo::operatingSystem(),
                   PurchaseJournal::PendingNames());
}

void ContactUsUI::Awake() {
  auto* button = GetComponent<Engine::Button>();
  if (!button) return;
  button->onClick.RemoveAllListeners();
  // The listener holds a reference instead of a bare this, so a press after the component is gone
  // does nothing.
  Engine::Ref<ContactUsUI> self(this);
  button->onClick.AddListener([self] {
    if (auto* me = self.get()) me->OnContactUs();
  });
}

void ContactUsUI::OnContactUs() {
  lastOpenedUrl = MailtoUrl();
  Engine::Application::OpenURL(lastOpenedUrl);
  if (Engine::Transform* parent = transform().parent()) parent->gameObject().SetActive(false);
}

}  // namespace NetWorkPayC
