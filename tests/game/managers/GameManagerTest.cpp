/*
 * Drives the game flow through the public calls of the game manager and its neighbours, on the
 * fixture's hand-made levels. A test seeds the prefs if it needs to, calls Build, then runs a
 * frame so the managers finish starting; saved values must be in place before that, since they are
 * read at start-up. Calls, key presses, taps and charge callbacks then change the state, and the
 * outcome is read from the managers, the log, the recording UI and the prefs file. Saving runs on
 * a writer thread, so results that depend on a save are checked after a flush.
 */
#include "game/managers/GameManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include "GameFixture.h"
#include "engine/Application.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "pay/FunctionDefine.h"

using namespace Engine;
using namespace GameFixture;
using Korvane::Managers::GameManager;
using Korvane::Managers::GameState;

namespace {
using GameManagerTest = Game;
}

// The fixture's folder is new for each test, so no prefs file exists and the defaults apply. The
// game manager counts levels from 1 while the level manager counts from 0, hence level 1 beside
// index 0.
TEST_F(GameManagerTest, FirstLaunchStartsAtLevelOneWithAThousandCoins) {
  Build();
  world.Frames(1);
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_EQ(game->GetCurrentGameLevel(), 1);
  EXPECT_EQ(game->GetCurrentCoins(), 1000);
  EXPECT_EQ(game->CurrentGameState(), GameState::NotStarted);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 0);
  EXPECT_EQ(boosters->GetBoosterCount(Korvane::Data::BoosterType::Undo), 3);
  EXPECT_EQ(boosters->GetBoosterCount(Korvane::Data::BoosterType::AddTube), 2);
  EXPECT_TRUE(log.Contains("BoosterManager: No saved data found, using default values"));
  EXPECT_TRUE(log.Contains("GameManager: Loaded game data - Level: 1, Coins: 1000"));
  EXPECT_TRUE(log.Contains("✅ Initial level loaded: 1"));
  EXPECT_EQ(ui->initializeCalls, 1);
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(board->LevelData()->name, "Level1");
}

// The values go into the store before Build because the game manager loads them while starting.
// Saved level 3 becomes index 2 in the level manager.
TEST_F(GameManagerTest, SavedProgressIsRestored) {
  world.prefs().SetInt("CurrentGameLevel", 3);
  world.prefs().SetInt("CurrentCoins", 42);
  Build();
  world.Frames(1);
  EXPECT_EQ(game->GetCurrentGameLevel(), 3);
  EXPECT_EQ(game->GetCurrentCoins(), 42);
  EXPECT_EQ(levelManager->CurrentLevelIndex(), 2);
}

// Checks the lower bounds, 1 for the level and 0 for the coins, and that changing either value
// leaves both keys correct on disk.
TEST_F(GameManagerTest, SettersClampAndSaveBothKeysAtOnce) {
  Build();
  world.Frames(1);
  struct Case {
    const char* what;
    std::function<void()> act;
    int level, coins;
  };
  // The rows build on each other, so their order matters: removing 50 works on the 30 coins set
  // one row earlier and stops at 0, adding 100 gives 100, and adding -10 then leaves 90. The level
  // stays 4 from the third row on.
  std::vector<Case> cases = {
      {"level 0", [&] { game->SetCurrentGameLevel(0); }, 1, 1000},
      {"level -5", [&] { game->SetCurrentGameLevel(-5); }, 1, 1000},
      {"level 4", [&] { game->SetCurrentGameLevel(4); }, 4, 1000},
      {"coins -1", [&] { game->SetCoins(-1); }, 4, 0},
      {"coins 30", [&] { game->SetCoins(30); }, 4, 30},
      {"remove 50 of 30", [&] { game->RemoveCoins(50); }, 4, 0},
      {"add 100", [&] { game->AddCoins(100); }, 4, 100},
      {"add -10", [&] { game->AddCoins(-10); }, 4, 90},
  };
  for (auto& c : cases) {
    c.act();
    EXPECT_EQ(game->GetCurrentGameLevel(), c.level) << c.what;
    EXPECT_EQ(game->GetCurrentCoins(), c.coins) << c.what;
    // On disk already, without waiting for the frame to end.
    EXPECT_EQ(SavedInt("CurrentGameLevel"), c.level) << c.what;
    // SavedInt flushes and reads through a second store, so the number comes from the file and not
    // from the memory of the store under test.
    EXPECT_EQ(SavedInt("CurrentCoins"), c.coins) << c.what;
  }
  EXPECT_TRUE(log.Contains("GameManager: Saved game data - Level: 4, Coins: 90"));
}

TEST_F(GameManagerTest, BuyingAPackOpensTheDepositPanelWithItsCommodity) {
  Build();
  world.Frames(1);
  game->BuyProdcut(3);
  game->BuyProdcut(9);
  // Stops the test here if a call did not reach the panel, since the lines below index both
  // entries of the list.
  ASSERT_EQ(opened.size(), 2u);
  const auto& c = opened[0];
  EXPECT_EQ(c.id, 3);
  EXPECT_DOUBLE_EQ(c.amount, 20.0);
  EXPECT_EQ(c.posision, 2000);
  EXPECT_EQ(c.productId, "3");
  ASSERT_TRUE(c.extra_items.has_value());
  EXPECT_EQ(*c.extra_items, (std::map<std::string, double>{{"2", 2000.0}}));
  EXPECT_DOUBLE_EQ(c.RewardDiamond(), 2000.0);
  EXPECT_EQ(opened[1].id, 1);  // an unknown pack buys pack 1
  EXPECT_EQ(opened[1].posision, 500);
  EXPECT_EQ(GameManager::ProductDatas().size(), 7u);
}

// The success callback adds the pack's posision to the purse, 1000 + 50000 = 51000, while the fail
// callback only logs and leaves the coins alone.
TEST_F(GameManagerTest, ASuccessfulChargeCreditsThePacksCoins) {
  NetWorkPayC::FunctionDefine* fd = nullptr;
  // The charge object is created inside Build's callback so that it is already there when the game
  // manager wakes and connects to its callbacks.
  Build([&] { fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>(); });
  world.Frames(1);
  ASSERT_EQ(NetWorkPayC::FunctionDefine::Instance.get(), fd);
  GameManager::Commodity pack7;
  pack7.id = 7;
  pack7.posision = 50000;
  fd->chargeSuccessCallBackParams1.Invoke(pack7);
  EXPECT_EQ(game->GetCurrentCoins(), 51000);
  EXPECT_EQ(SavedInt("CurrentCoins"), 51000);
  // The UI is told of the new total once the save has been answered, so this check relies on the
  // flush inside SavedInt just above.
  EXPECT_EQ(ui->coins, (std::vector<int>{51000}));
  EXPECT_TRUE(log.Contains("GameManager OnChargeSuceess index = 7"));
  fd->chargeFailCallBackParams1.Invoke(pack7);
  EXPECT_TRUE(log.Contains("GameManager OnChargeFailed index = 7"));
  EXPECT_EQ(game->GetCurrentCoins(), 51000);
}

// Every credited purchase says so the same way, once: whichever flow reported it, and however
// often its success is reported again.
TEST_F(GameManagerTest, ACreditedPurchaseSaysSoOnce) {
  NetWorkPayC::FunctionDefine* fd = nullptr;
  Build([&] { fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>(); });
  world.Frames(1);
  GameManager::Commodity pack4;
  pack4.id = 4;
  pack4.posision = 5000;
  // The order id decides whether a success is new. The first report gives 1000 + 5000 = 6000, its
  // repeat adds nothing, and the same pack under a second id further down is credited again,
  // giving 11000 and a second toast.
  fd->OnChargeSucc(pack4, "sbx-order-1");
  fd->OnChargeSucc(pack4, "sbx-order-1");  // the reconciler hears of it too
  EXPECT_EQ(game->GetCurrentCoins(), 6000);
  world.prefs().Flush();  // told once its save has an answer
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{"Payment received: +5,000 coins"}));
  EXPECT_EQ(ui->coins, (std::vector<int>{6000}));
  fd->OnChargeSucc(pack4, "sbx-order-2");
  world.prefs().Flush();
  EXPECT_EQ(ui->toasts.size(), 2u);
  EXPECT_EQ(game->GetCurrentCoins(), 11000);
}

// The event list is compared as a whole at the end, so it also proves what did not fire: the
// second StartGame, the CompleteLevel while paused and the PauseGame after the end add no entry.
TEST_F(GameManagerTest, StateTransitionsAndTheirEvents) {
  Build();
  world.Frames(1);
  std::vector<std::string> events;
  auto s1 = game->OnGameStarted.Subscribe([&] { events.push_back("started"); });
  auto s2 = game->OnGamePaused.Subscribe([&] { events.push_back("paused"); });
  auto s3 = game->OnGameResumed.Subscribe([&] { events.push_back("resumed"); });
  auto s4 = game->OnLevelCompletedEvent.Subscribe([&] { events.push_back("completed"); });
  auto s5 = game->OnGameOver.Subscribe([&] { events.push_back("over"); });

  game->StartGame();
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  game->StartGame();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Game is already started!"));
  // The app goes to the background and comes back: still paused.
  world.SendApplicationPause(true);
  world.SendApplicationPause(false);
  world.SendApplicationFocus(true);
  EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
  game->CompleteLevel();  // only while playing
  EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
  // Called while paused, this goes back to Playing and raises the resumed event, not a second
  // started one.
  game->StartGameForNextLevel();
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  game->CompleteLevel();
  EXPECT_EQ(game->CurrentGameState(), GameState::LevelCompleted);
  game->EndGame();
  game->PauseGame();  // refused in GameOver
  EXPECT_EQ(game->CurrentGameState(), GameState::GameOver);
  EXPECT_EQ(events, (std::vector<std::string>{"started", "paused", "resumed", "completed", "over"}));
  EXPECT_TRUE(log.Contains("Game state changed: Playing → Paused"));
}

// Losing focus is enough to pause, without the pause message that the test above sends.
TEST_F(GameManagerTest, LosingFocusWhilePlayingPauses) {
  Build();
  world.Frames(1);
  game->StartGame();
  world.SendApplicationFocus(false);
  EXPECT_EQ(game->CurrentGameState(), GameState::Paused);
}

// Starting and restarting several times must not pile up handlers on the level manager's events,
// or one level load would be handled more than once.
TEST_F(GameManagerTest, RepeatedStartsKeepOneSubscriptionPerHandler) {
  Build();
  world.Frames(1);
  game->StartGame();
  game->RestartGame();
  game->RestartGame();
  world.input().FeedKey(Key::S, true);
  world.Frames(1);  // S while playing restarts
  world.input().FeedKey(Key::S, false);
  EXPECT_TRUE(log.Contains("🔄 Game is already started. Restarting game..."));
  // The count is taken just before the load so that only this load is measured. Index 1 is Level2,
  // and a handler subscribed twice would raise the count by two instead of one.
  size_t before = log.Count("GameManager: Level loaded - Level2");
  ASSERT_TRUE(levelManager->LoadLevel(1));
  EXPECT_EQ(log.Count("GameManager: Level loaded - Level2"), before + 1);
  EXPECT_EQ(log.Count("GameManager: Level index changed to 1"), 1u);
  // Loading a level by itself ends the running game's Playing state; a start call has to follow
  // before play goes on.
  EXPECT_EQ(game->CurrentGameState(), GameState::NotStarted);
  // The level list is read once, at start-up; later starts neither read it again nor warn.
  EXPECT_EQ(log.Count("LevelManager initializing..."), 1u);
  EXPECT_FALSE(log.Contains("LevelManager already initialized"));
}

TEST_F(GameManagerTest, TheSKeyStartsAGameThatHasNotStarted) {
  Build();
  world.Frames(1);
  // With no game running the key acts as a start, whereas the same key during play restarts. The
  // two tubes come from the fixture's level, so the board has been built as well.
  world.input().FeedKey(Key::S, true);
  world.Frames(1);
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  EXPECT_EQ(board->GetTubeCount(), 2);
}

// Compares the same key with the field active and inactive, so only the field's focus can explain
// the different outcome.
TEST_F(GameManagerTest, AnSTypedIntoATextFieldIsTypingNotAStart) {
  Build();
  auto& fieldObject = world.CreateGameObject("email");
  fieldObject.AddComponent<Engine::RectTransform>();
  auto& field = fieldObject.AddComponent<Engine::InputField>();
  world.Frames(1);
  field.ActivateInputField();
  // A key press and the character it types are fed separately: the key is what the game manager
  // would react to, the text is what the field takes in.
  world.input().FeedKey(Key::S, true);
  world.input().FeedText("s");
  world.Frames(1);
  world.input().FeedKey(Key::S, false);
  EXPECT_EQ(field.text(), "s");
  EXPECT_EQ(game->CurrentGameState(), GameState::NotStarted);
  field.DeactivateInputField();
  world.input().FeedKey(Key::S, true);
  world.Frames(1);
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
}

// The first instance keeps its place: the newcomer warns on waking, is gone after the next frame,
// and leaves Instance and the frame rate as they were.
TEST_F(GameManagerTest, ASecondGameManagerDestroysItself) {
  Build();
  world.Frames(1);
  Ref<GameManager> second;
  {
    // Closing the scope lets the new component wake, which is why the warning can be checked
    // before another frame runs. The Ref turns false once its object has been destroyed, so it can
    // be tested afterwards where a raw pointer would dangle.
    World::BuildScope scope(world);
    second = Ref<GameManager>(&world.CreateGameObject("GM2").AddComponent<GameManager>());
  }
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Multiple GameManager instances detected. Destroying duplicate."));
  world.Frames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(GameManagerTest, MissingReferencesAreReportedAndSkipped) {
  // Build has already filled in the references when this callback runs, so they are cleared here,
  // before the manager wakes and checks them. A missing board is an error, a missing UI only a
  // warning.
  Build([&] {
    game->boardManager = nullptr;
    game->uiManager = nullptr;
  });
  world.Frames(1);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "BoardManager is not assigned in Inspector!"));
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "UIManager is not assigned in Inspector!"));
  EXPECT_FALSE(log.Contains("✅ All managers initialized successfully!"));
  game->StartGame();
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "⚠️ BoardManager not assigned - cannot start game"));
  EXPECT_TRUE(game->GetAllCubeData().empty() || game->GetCubeConfig() != nullptr);
}

// Follows one level from the start to the win screen and into the next level, with the coin and
// level bookkeeping in between.
TEST_F(GameManagerTest, ALevelPlayedFromStartUpToTheWin) {
  Build();
  world.Frames(1);
  game->StartGame();
  world.Step(2.5f);
  ASSERT_EQ(board->GetTubeCount(), 2);
  // The first tap lifts the cubes of tube 1 and the second drops them on tube 0, which solves the
  // fixture's level in one move.
  Tap(T(1));
  Tap(T(0));
  world.Step(1.0f);
  // Completion comes in two stages. After one second the state has changed but the tubes still
  // stand and no win view is up; a second later the board is cleared and the view is shown with
  // 100.
  EXPECT_EQ(game->CurrentGameState(), GameState::LevelCompleted);
  EXPECT_TRUE(ui->winViews.empty());
  EXPECT_EQ(board->GetTubeCount(), 2);
  world.Step(1.0f);
  EXPECT_EQ(board->GetTubeCount(), 0);
  EXPECT_EQ(ui->winViews, (std::vector<int>{100}));

  // What the win screen then does: credit, move on, store the new level number.
  game->AddCoins(100);
  // The next level must be loaded before its number is stored, because the number is taken from
  // the new index: 1 + 1 = 2. InitBoard then builds the tubes that the cleared board lacks. The
  // saved 1100 shows that the win itself credited nothing beyond the explicit 100.
  ASSERT_TRUE(levelManager->LoadNextLevel());
  game->SetCurrentGameLevel(levelManager->CurrentLevelIndex() + 1);
  board->InitBoard();
  game->StartGameForNextLevel();
  EXPECT_EQ(SavedInt("CurrentGameLevel"), 2);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1100);
  EXPECT_EQ(board->GetTubeCount(), 2);
  EXPECT_EQ(game->CurrentGameState(), GameState::Playing);
  // The level-2 colour rule shows half a second after the board is built.
  world.Step(0.6f);
  EXPECT_EQ(ui->toasts.back(), "Only Same Color Block Can Be Placed On Top Of Each Other");
}

// Hidden mode belongs to level numbers divisible by 5. Level 5 is tried between its neighbours 4
// and 6, so the mode must switch on and also off again.
TEST_F(GameManagerTest, HiddenModeFollowsTheLevelNumber) {
  Build();
  world.Frames(1);
  for (int number : {4, 5, 6}) {
    ASSERT_TRUE(levelManager->LoadLevel(number - 1));
    board->StartGame();
    bool hidden = number % 5 == 0;
    EXPECT_EQ(board->EnableHiddenMode(), hidden) << number;
    EXPECT_EQ(T(0)->VisibilityMode(), hidden ? Korvane::Block::TubeVisibilityMode::Hidden
                                             : Korvane::Block::TubeVisibilityMode::Normal)
        << number;
  }
  // Index 4 is level 5. Resetting the level rebuilds play on the same number, so the mode and the
  // tubes' visibility have to survive it.
  ASSERT_TRUE(levelManager->LoadLevel(4));
  board->StartGame();
  world.Step(2.5f);
  ASSERT_TRUE(board->ResetLevel());
  EXPECT_TRUE(board->EnableHiddenMode());
  EXPECT_EQ(T(0)->VisibilityMode(), Korvane::Block::TubeVisibilityMode::Hidden);
  EXPECT_NE(board->GetHiddenModeInfo().find("• Level Number: 5\n• Level Number % 5: 0\n• Hidden Mode: AUTO-ENABLED"),
            std::string::npos)
      << board->GetHiddenModeInfo();
}

TEST_F(GameManagerTest, TheFirstLevelTutorialWalksThroughOneMove) {
  // The hand starts inactive, so finding it active later proves that the tutorial switched it on.
  Build([&] {
    auto& hand = world.CreateGameObject("hand");
    hand.SetActive(false);
    board->handObject = &hand;
  });
  world.Frames(1);
  game->StartGame();
  world.Step(0.6f);
  EXPECT_TRUE(board->IsTutorialActive());
  EXPECT_TRUE(board->handObject->activeSelf());
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{"Click To Select The Block"}));
  world.Step(2.0f);
  Tap(T(1));
  // The second step points too: at a tube the lifted cubes may drop on.
  EXPECT_TRUE(board->handObject->activeSelf());
  // The hint tube is chosen by the rules and not fixed here: it must exist, differ from the lifted
  // tube and accept its cubes.
  ASSERT_NE(board->HandTube(), nullptr);
  EXPECT_NE(board->HandTube(), T(1));
  EXPECT_TRUE(board->CanTransferCubes(T(1), board->HandTube()));
  EXPECT_EQ(ui->toasts.back(), "Click To Drop The Block");
  Tap(T(0));  // the move starts: the tutorial ends, with no further message, its hint taken away
  EXPECT_FALSE(board->IsTutorialActive());
  EXPECT_FALSE(board->handObject->activeSelf());
  EXPECT_EQ(ui->toasts.size(), 2u);
  EXPECT_EQ(ui->hidden, (std::vector<std::string>{"Click To Drop The Block"}));
}

// Without a hand the first step is refused with a warning and shows no toast, yet selecting a tube
// still brings the drop hint.
TEST_F(GameManagerTest, TheTutorialWithoutAHandStillGuidesTheSecondTap) {
  Build();
  world.Frames(1);
  game->StartGame();
  world.Step(2.5f);
  EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Tutorial: Cannot start tutorial - handObject: False, tutorialTargetTube: True"));
  Tap(T(1));
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{"Click To Drop The Block"}));
  // Tapping the selected tube again puts the cubes back and ends the tutorial, so the third tap
  // selects without a new hint and the toast count stays at 1.
  Tap(T(1));  // deselecting ends it; selecting again shows nothing
  Tap(T(1));
  EXPECT_EQ(ui->toasts.size(), 1u);
}

// --- damaged saves and a disk that cannot be written --------------------------------------

TEST_F(GameManagerTest, ABadSavedCoinValueResetsOnlyTheCoins) {
  // Each value is valid JSON but no usable int: two wrong types, a string, 2147483648, which is
  // one above the int maximum, and 1e39, far beyond it. The level beside it must still load as 3.
  for (const char* bad : {"null", "[1,2]", "2147483648", "1e39", "\"many\""}) {
    LogCapture caseLog;
    // The text is written straight to the file because SetInt could not produce such values. The
    // temporary stream closes at the end of the statement, so the file is complete when Open reads
    // it.
    std::ofstream(dir_ / "prefs.json") << R"({"CurrentGameLevel": 3, "CurrentCoins": )" << bad << "}";
    world.prefs().Open(dir_ / "prefs.json");
    Build();
    world.Frames(1);
    EXPECT_EQ(game->GetCurrentGameLevel(), 3) << bad;
    EXPECT_EQ(game->GetCurrentCoins(), 1000) << bad;
    EXPECT_EQ(levelManager->CurrentLevelIndex(), 2) << bad;
    EXPECT_TRUE(caseLog.ContainsAt(LogLevel::Error, "'CurrentCoins'")) << bad;
    // The old game manager has to be gone before the next round builds another, or the new one
    // would count as a duplicate and destroy itself.
    Engine::Destroy(game->gameObject());
    world.Frames(1);
  }
}

TEST_F(GameManagerTest, ASavedLevelOutsideTheListStartsTheNearestLevel) {
  struct Case {
    int saved, starts;
  };
  // The fixture has six levels, so 0 and -3 move up to 1, 5000 moves down to 6, and 6 is the last
  // valid number and stays.
  for (Case c : {Case{0, 1}, Case{-3, 1}, Case{5000, 6}, Case{6, 6}}) {
    LogCapture caseLog;
    world.prefs().SetInt("CurrentGameLevel", c.saved);
    Build();
    world.Frames(1);
    EXPECT_EQ(game->GetCurrentGameLevel(), c.starts) << c.saved;
    EXPECT_EQ(levelManager->CurrentLevelIndex(), c.starts - 1) << c.saved;
    ASSERT_TRUE(board->LevelData()) << c.saved;
    EXPECT_EQ(board->LevelData()->name, "Level" + std::to_string(c.starts)) << c.saved;
    // The notice must appear exactly when the number was changed, so saved level 6 has to stay
    // silent. The level manager never complains either, since it is handed the corrected index.
    EXPECT_EQ(caseLog.Contains("is not among levels 1 to 6"), c.saved != c.starts) << c.saved;
    EXPECT_FALSE(caseLog.Contains("Invalid level index")) << c.saved;
    Engine::Destroy(game->gameObject());
    world.Frames(1);
  }
}

// Sums that leave the int range must stop at its ends instead of wrapping, both in play and in the
// saved file.
TEST_F(GameManagerTest, CoinSumsStopAtTheTopOfTheRange) {
  constexpr int kMax = std::numeric_limits<int>::max();
  NetWorkPayC::FunctionDefine* fd = nullptr;
  Build([&] { fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>(); });
  world.Frames(1);
  struct Case {
    const char* what;
    int start;
    std::function<void()> act;
    int coins;
  };
  GameManager::Commodity hugePack;
  hugePack.posision = kMax;
  // 1000 plus the largest pack would pass the int maximum, so it ends there. Removing the most
  // negative int means adding 2147483648, which does not even fit an int when negated, and so also
  // ends at the maximum.
  std::vector<Case> cases = {
      {"a level's reward on a full purse", kMax, [&] { game->AddCoins(100); }, kMax},
      {"a reward that crosses the top", kMax - 5, [&] { game->AddCoins(100); }, kMax},
      {"a charge of the largest pack", 1000, [&] { fd->chargeSuccessCallBackParams1.Invoke(hugePack); }, kMax},
      {"removing more than there is", 10, [&] { game->RemoveCoins(kMax); }, 0},
      {"removing the most negative amount", 10, [&] { game->RemoveCoins(std::numeric_limits<int>::min()); }, kMax},
  };
  for (auto& c : cases) {
    // Every row sets its own starting purse, so these cases do not depend on their order.
    game->SetCoins(c.start);
    c.act();
    EXPECT_EQ(game->GetCurrentCoins(), c.coins) << c.what;
    EXPECT_EQ(SavedInt("CurrentCoins"), c.coins) << c.what;
  }
}

// The player hears of a credit once its save has an answer, so a game killed after the
// "payment received" strip has the coins and the order's credited mark on disk.
TEST_F(GameManagerTest, ACreditIsToldOnceItsSaveIsOnDisk) {
  NetWorkPayC::FunctionDefine* fd = nullptr;
  Build([&] { fd = &world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>(); });
  world.Frames(1);
  // Writes left over from start-up are finished first, so that the delay set next holds back only
  // the credit's own save.
  world.prefs().Flush();
  // The writer sleeps 40 ms, which leaves time to see the state in between: the coins are already
  // in the purse but the UI has not been told.
  world.prefs().SetWriterHookForTests([] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); });
  GameManager::Commodity pack7;
  pack7.id = 7;
  pack7.posision = 50000;
  fd->chargeSuccessCallBackParams1.Invoke(pack7);
  EXPECT_EQ(game->GetCurrentCoins(), 51000);
  EXPECT_TRUE(ui->coins.empty()) << "told before its save was written";
  world.prefs().Flush();
  EXPECT_EQ(ui->coins, (std::vector<int>{51000}));
  Engine::PrefsStore onDisk;
  onDisk.Open(dir_ / "prefs.json");
  EXPECT_EQ(onDisk.GetInt("CurrentCoins"), 51000);
}

// A negative count is treated as 0 and not merely hidden: buying gives 0 + 3 = 3, where counting
// on from -7 would leave -4 and a booster that could not be used.
TEST_F(GameManagerTest, ANegativeSavedBoosterCountCountsAsNoneLeft) {
  world.prefs().SetString("BoosterData", R"({"undoCount":-7,"addTubeCount":-1})");
  Build();
  world.Frames(1);
  EXPECT_EQ(boosters->GetBoosterCount(Korvane::Data::BoosterType::Undo), 0);
  EXPECT_EQ(boosters->GetBoosterCount(Korvane::Data::BoosterType::AddTube), 0);
  ASSERT_TRUE(boosters->PurchaseBoosterWithCoins(Korvane::Data::BoosterType::Undo));
  EXPECT_TRUE(boosters->CanUseBooster(Korvane::Data::BoosterType::Undo));
  EXPECT_EQ(boosters->GetBoosterCount(Korvane::Data::BoosterType::Undo), 3);
}

TEST_F(GameManagerTest, AnUnwritableDataFolderIsToldToThePlayerOnceAtStart) {
  // A plain file stands where the path needs a folder, so nothing can be created below it. Unlike
  // removed permissions, this also fails for a privileged user.
  std::ofstream(dir_ / "blocker") << "a file, not a folder";
  world.prefs().Open(dir_ / "blocker" / "prefs.json");
  Build();
  world.Frames(1);
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{GameManager::kProgressUnsavedToast}));
  // Each save on its own, as on a quick disk (saves waiting for the writer merge into one).
  for (int i = 0; i < 3; ++i) {
    game->AddCoins(100);
    world.prefs().Flush();
  }
  // Using a booster saves too, which makes the fourth failed write after the three coin changes.
  // The frames that follow give a late second toast the chance to show up.
  boosters->UseBooster(Korvane::Data::BoosterType::Undo);
  world.prefs().Flush();
  world.Frames(120);
  EXPECT_EQ(ui->toasts.size(), 1u);
  EXPECT_FALSE(log.Contains("GameManager: Saved game data"));
  EXPECT_EQ(log.Count("could not write"), 4u) << log.Joined();  // one line a failed save
}

TEST_F(GameManagerTest, ASaveThatStartsFailingInPlayIsNotReportedAsSaved) {
  Build();
  world.Frames(1);
  game->AddCoins(1);
  // The writer's thread writes it; the game hears how it went once the store takes its answers.
  world.prefs().Flush();
  EXPECT_TRUE(log.Contains("GameManager: Saved game data - Level: 1, Coins: 1001"));
  // The data folder turns into a file: nothing can be written below it any more.
  world.prefs().Open({});
  std::filesystem::remove_all(dir_);
  std::ofstream(dir_) << "not a folder";
  world.prefs().Open(dir_ / "prefs.json");
  // The main log already holds a saved line from the first coin, so a fresh capture is needed to
  // show that none is added from here on.
  LogCapture after;
  ui->toasts.clear();
  game->AddCoins(10);
  game->AddCoins(10);
  world.prefs().Flush();
  EXPECT_FALSE(after.Contains("GameManager: Saved game data")) << after.Joined();
  // Two failed changes give a single toast, while the purse still counts both: 1001 + 10 + 10 =
  // 1021.
  EXPECT_EQ(ui->toasts, (std::vector<std::string>{GameManager::kProgressUnsavedToast}));
  EXPECT_EQ(game->GetCurrentCoins(), 1021);  // kept in play, and written once the folder is back
  std::filesystem::remove(dir_);
  std::filesystem::create_directories(dir_);
  // The next save carries the full total, not just the change, so the coins earned during the
  // failure reach the disk with it: 1021 + 1 = 1022.
  game->AddCoins(1);
  EXPECT_EQ(SavedInt("CurrentCoins"), 1022);
}
