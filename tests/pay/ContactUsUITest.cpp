/*
 * Checks the support mail link and the button that opens it. Two tests pass fixed values to the
 * static builder and compare the escaped text it returns. The third builds a small scene, presses
 * the button and compares the URL given to the opener with the one the component keeps.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/FixedStep.h"
#include "engine/ui/Button.h"
#include "pay/ContactUsUI.h"
#include "pay/FunctionDefine.h"

namespace {

TEST(ContactUsUI, MailtoCarriesThePlayerAndDevice) {
  // With no orders passed, the body goes from the device line straight to the dashes. The subject
  // keeps its raw space while the body is escaped, so "Pixel 8" becomes Pixel%208.
  std::string url = NetWorkPayC::ContactUsUI::MailtoUrl("help@example.test", 12345, "1.2.0", "Pixel 8", "Linux 6.1");
  EXPECT_EQ(url,
            "mailto:help@example.test?subject=Contact us&body="
            "ID%3A12345%0AVersion%3A1.2.0%0AModel%3APixel%208%0ALinux%206.1%0A------------------------------%0A"
            "Please%20tell%20us%20how%20can%20we%20help%20you%3A%0A");
}

TEST(ContactUsUI, MailtoNamesThePendingOrders) {
  std::string url = NetWorkPayC::ContactUsUI::MailtoUrl("help@example.test", 12345, "1.2.0", "Pixel 8", "Linux 6.1",
                                                         {"PC100", "2026-12-24-1-222222-12345"});
  EXPECT_NE(url.find("Linux%206.1%0APending%20orders%3A%20PC100%2C%202026-12-24-1-222222-12345%0A-----"),
            std::string::npos)
      << url;
}

TEST(ContactUsUI, PressOpensTheMailAndHidesTheParent) {
  Engine::TestWorld world;
  NetWorkPayC::ContactUsUI* button = nullptr;
  Engine::Button* tap = nullptr;
  Engine::GameObject* contact = nullptr;
  int layoutListener = 0;
  {
    Engine::World::BuildScope scope(world);
    auto& fd = world.CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>();
    fd.serverEmail = "help@example.test";
    contact = &world.CreateGameObject("Contact");
    auto& go = world.CreateGameObject("Button", &contact->transform());
    tap = &go.AddComponent<Engine::Button>();
    // Added before ContactUsUI exists, so the press below shows whether an earlier listener
    // survives.
    tap->onClick.AddListener([&] { ++layoutListener; });
    button = &go.AddComponent<NetWorkPayC::ContactUsUI>();
  }
  std::vector<std::string> opened;
  auto previous = Engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  tap->onClick.Invoke();
  // Put back before the first ASSERT: a fatal failure would otherwise leave the test with an
  // opener that still refers to the dead local vector.
  Engine::Application::SetUrlOpener(previous);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], button->lastOpenedUrl);
  EXPECT_EQ(layoutListener, 0) << "the layout's listeners are dropped";
  EXPECT_EQ(button->lastOpenedUrl.rfind("mailto:help@example.test?subject=Contact us&body=ID%3A", 0), 0u)
      << button->lastOpenedUrl;
  EXPECT_FALSE(contact->activeSelf());
}

}  // namespace
