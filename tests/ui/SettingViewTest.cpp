#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PanelScreensFixture.h"
#include "art/PanelArt.h"
#include "engine/Application.h"
#include "engine/Handheld.h"
#include "engine/NullAudioDevice.h"
#include "engine/Prefs.h"
#include "pay/FunctionDefine.h"
#include "pay/PurchaseJournal.h"
#include "platform/haptics/FakeHaptics.h"
#include "ui/SoundManager.h"

using namespace Korvane::Managers;
using Korvane::App::PanelArt;

namespace {

class SettingViewTest : public ScreenFixture::PanelScreens {
 protected:
  Engine::NullAudioDevice audio;
  Platform::Haptics::FakeHaptics haptics;
  // Vibrations that arrive through the Handheld hook; the haptics fake counts its own.
  int deviceVibrations = 0;
  // The hook found at SetUp, put back in TearDown.
  std::function<void()> previousVibrate;

  void SetUp() override {
    PanelScreens::SetUp();
    Engine::AudioDevice::SetCurrent(&audio);
    previousVibrate = Engine::Handheld::SetVibrateHook([this] { ++deviceVibrations; });
  }
  // The hook captures this fixture, so it must be replaced before the fixture goes. The audio
  // device stays current until the base teardown has run.
  void TearDown() override {
    Engine::Handheld::SetVibrateHook(previousVibrate);
    PanelScreens::TearDown();
    Engine::AudioDevice::SetCurrent(nullptr);
  }
  void StartWithSound() {
    // Created in the callback that runs before anything wakes, so the sound manager is there when
    // the panel starts.
    StartPanels(false, [this] { world.CreateGameObject("soundManager").AddComponent<SoundManager>(); });
  }
  SettingView& View() { return *panels.settings; }
  void OpenSettings() {
    // The 0.4 s step outlasts the card's 0.3 s pop-in.
    uiManager->ShowSettingsPanel();
    world.Step(0.4f);
  }
  // Adds both routes, because a press may vibrate through either and the tests care about the
  // total.
  int Vibrations() const { return haptics.vibrations + deviceVibrations; }
};

TEST_F(SettingViewTest, SoundOffShowsTheOffPictureAndStaysOffWhenReopened) {
  StartWithSound();
  OpenSettings();
  const PanelArt& art = PanelArt::Get();
  EXPECT_EQ(View().soundFlag->sprite, art.iconSoundOn);
  TapUi(*View().soundToggle);
  EXPECT_EQ(View().soundFlag->sprite, art.iconSoundOff);
  EXPECT_FALSE(View().IsSoundEnabled());
  EXPECT_FALSE(SoundManager::Instance->IsSoundOn());
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(Engine::Prefs::GetInt("Sound", -1), 0);
  EXPECT_TRUE(Engine::Prefs::GetInt("Music", 1) == 1);  // the music has no switch here
  TapUi(*View().closeButton);
  EXPECT_TRUE(Shown(screens.homeView));
  world.Step(0.3f);
  OpenSettings();
  EXPECT_EQ(View().soundFlag->sprite, art.iconSoundOff);
  // The mirror is read again on every show.
  SoundManager::Instance->ToggleSound();
  View().Show();
  EXPECT_EQ(View().soundFlag->sprite, art.iconSoundOn);
}

TEST_F(SettingViewTest, TheFlagPunchesAndSettles) {
  StartWithSound();
  OpenSettings();
  TapUi(*View().vibrationToggle);
  // Up to 1.2 in 0.1 s, back to 1 in the next 0.1 s.
  float peak = 0;
  // 15 frames are 0.25 s, enough for the whole 0.2 s punch. Sampling once per frame can miss the
  // exact top, hence the looser tolerance on the peak.
  for (int i = 0; i < 15; ++i) {
    peak = std::max(peak, View().vibrationFlag->transform().localScale.x);
    world.Frames(1);
  }
  EXPECT_NEAR(peak, 1.2f, 0.01f);
  EXPECT_NEAR(View().vibrationFlag->transform().localScale.x, 1.0f, 1e-4);
}

// Every press gives one vibration: switching off vibrates from the sound manager, switching on
// from the screen.
TEST_F(SettingViewTest, EveryVibrationPressVibratesOnce) {
  StartWithSound();
  OpenSettings();
  // Counts from here, so vibrations made while starting up do not matter.
  int before = Vibrations();
  const PanelArt& art = PanelArt::Get();
  TapUi(*View().vibrationToggle);
  EXPECT_EQ(Vibrations(), before + 1);
  EXPECT_EQ(View().vibrationFlag->sprite, art.iconVibrateOff);
  EXPECT_EQ(Engine::Prefs::GetInt("Shock", -1), 0);
  TapUi(*View().vibrationToggle);
  EXPECT_EQ(Vibrations(), before + 2);
  EXPECT_EQ(View().vibrationFlag->sprite, art.iconVibrateOn);
  EXPECT_EQ(Engine::Prefs::GetInt("Shock", -1), 1);
}

TEST_F(SettingViewTest, WithoutASoundManagerOnlyThePicturesFlip) {
  StartPanels(false);
  OpenSettings();
  const PanelArt& art = PanelArt::Get();
  TapUi(*View().soundToggle);
  TapUi(*View().vibrationToggle);
  EXPECT_EQ(View().soundFlag->sprite, art.iconSoundOff);
  EXPECT_EQ(View().vibrationFlag->sprite, art.iconVibrateOff);
  // The pictures flip but nothing is stored, as saving is the sound manager's part.
  EXPECT_FALSE(Engine::Prefs::HasKey("Sound"));
  EXPECT_FALSE(Engine::Prefs::HasKey("Shock"));
  TapUi(*View().vibrationToggle);
  EXPECT_TRUE(View().IsVibrationEnabled());
}

TEST_F(SettingViewTest, ThePurchaseListShowsPendingOrdersFirstThenTheNewest) {
  StartWithSound();
  OpenSettings();
  ASSERT_TRUE(View().purchasesList);
  EXPECT_EQ(View().purchasesList->text, "No purchases yet");
  auto order = [](const std::string& appId, const std::string& orderNo, int coins) {
    NetWorkPayC::PurchaseEntry e;
    e.app_order_id = appId;
    e.order_no = orderNo;
    e.coins = coins;
    NetWorkPayC::PurchaseJournal::Begin(e);
  };
  order("app-0", "PC0", 1000);
  order("app-1", "PC1", 5000);
  order("app-2", "", 1000);
  order("app-3", "PC3", 50000);
  NetWorkPayC::PurchaseJournal::MarkFailed("PC3");
  NetWorkPayC::PurchaseJournal::MarkCredited("PC1");
  View().OnClose();
  world.Step(0.4f);
  OpenSettings();  // read again at every show: pending orders first, then the newest finished
  EXPECT_EQ(View().purchasesList->text,
            "1,000 coins - Pending\n#app-2\n1,000 coins - Pending\n#PC0\n"
            "50,000 coins - Not paid\n#PC3\nand 1 more");
  // A day after no check could settle it (the server does not know the order, or never
  // answered), a pending order asks the player to tell support its number if they were charged.
  const int64_t start = NetWorkPayC::PurchaseJournal::Now();
  NetWorkPayC::PurchaseJournal::SetClockForTests(start);
  NetWorkPayC::PurchaseJournal::NoteUnsettled("app-2");
  NetWorkPayC::PurchaseJournal::SetClockForTests(start + NetWorkPayC::PurchaseJournal::kNotConfirmedAfterSeconds);
  View().OnClose();
  world.Step(0.4f);
  OpenSettings();
  NetWorkPayC::PurchaseJournal::SetClockForTests(std::nullopt);
  EXPECT_EQ(View().purchasesList->text,
            "1,000 coins - Not confirmed: if you were charged, contact us with number\n#app-2\n"
            "1,000 coins - Pending\n#PC0\n50,000 coins - Not paid\n#PC3\nand 1 more");
}

// Orders past the journal's bound are kept aside, not dropped: the list still counts them and
// asks the player to tell support about them.
TEST_F(SettingViewTest, PendingOrdersKeptAsideStayInTheList) {
  StartWithSound();
  const int64_t now = NetWorkPayC::PurchaseJournal::Now();
  nlohmann::json journal = nlohmann::json::array();
  for (size_t i = 0; i < NetWorkPayC::PurchaseJournal::kPendingKept + 1; ++i)
    journal.push_back({{"order_no", "PC" + std::to_string(i)}, {"coins", 500}, {"created", now}, {"state", "pending"}});
  journal.push_back({{"order_no", "PC-PAID"}, {"coins", 500}, {"created", now}, {"state", "credited"}});
  Engine::Prefs::SetString(NetWorkPayC::PurchaseJournal::PrefKey, journal.dump());
  ASSERT_EQ(NetWorkPayC::PurchaseJournal::KeptAside().size(), 1u);
  // Three lines show; the one kept aside and the credited one are among the rest.
  EXPECT_EQ(SettingView::PurchaseLines(),
            "500 coins - Pending\n#PC100\n500 coins - Pending\n#PC99\n500 coins - Pending\n#PC98\nand 99 more");
  // With only the newest few pending, the one kept aside comes right after them.
  journal.erase(journal.begin() + 2, journal.begin() + 100);
  journal.erase(journal.begin());  // PC0 is in the file kept aside now
  Engine::Prefs::SetString(NetWorkPayC::PurchaseJournal::PrefKey, journal.dump());
  EXPECT_EQ(SettingView::PurchaseLines(),
            "500 coins - Pending\n#PC100\n500 coins - Pending\n#PC1\n500 coins - Pending, please contact us\n#PC0\n"
            "and 1 more");
}

TEST_F(SettingViewTest, ContactOpensTheSupportMailAndStays) {
  StartPanels(false, [this] {
    world.CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>().serverEmail =
        "help@example.test";
  });
  OpenSettings();
  std::vector<std::string> opened;
  auto previous = Engine::Application::SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  TapUi(*View().contactButton);
  // Restored before the assertions, because the opener refers to the local vector and a failed
  // ASSERT leaves the test early.
  Engine::Application::SetUrlOpener(previous);
  EXPECT_TRUE(log.Contains("Contact button clicked"));
  ASSERT_EQ(opened.size(), 1u);
  // Compares the beginning alone; the text after the encoded "ID:" is left open.
  EXPECT_EQ(opened[0].rfind("mailto:help@example.test?subject=Contact us&body=ID%3A", 0), 0u) << opened[0];
  EXPECT_TRUE(Open(&View()));
}

}  // namespace
