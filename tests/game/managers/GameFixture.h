#pragma once
// The game flow wired as the game scene wires it: game manager, level manager, board,
// booster manager and a recording UI, with hand-made levels and prefs in a temporary file.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../board/BoardFixture.h"
#include "engine/Prefs.h"
#include "game/data/LevelCollection.h"
#include "game/managers/BoosterManager.h"
#include "game/managers/GameManager.h"
#include "game/managers/LevelManager.h"

namespace GameFixture {

class Game : public BoardFixture::Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    static int run = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-game-" + std::to_string(::getpid()) + "-" + std::to_string(++run));
    std::filesystem::create_directories(dir_);
    world.prefs().Open(dir_ / "prefs.json");
  }
  void TearDown() override {
    world.prefs().Open({});  // nothing left to write when the world goes
    std::filesystem::remove_all(dir_);
  }

  // Builds the managers; `before` may change fields before they wake.
  void Build(std::function<void()> before = nullptr) {
    Engine::World::BuildScope scope(world);
    auto& root = world.CreateGameObject("GameManager");
    levelManager = &world.CreateGameObject("LevelManager").AddComponent<Korvane::Managers::LevelManager>();
    levelManager->levelCollection = std::make_shared<Korvane::Data::LevelCollection>();
    for (int i = 1; i <= 6; ++i)
      levelManager->additionalLevels.push_back(BoardFixture::MakeLevel(levels.at(static_cast<size_t>(i - 1) % levels.size()),
                                                                       "Level" + std::to_string(i)));
    boosters = &world.CreateGameObject("BoosterManager").AddComponent<Korvane::Managers::BoosterManager>();
    ui = &world.CreateGameObject("UIManager").AddComponent<BoardFixture::RecorderUI>();
    game = &root.AddComponent<Korvane::Managers::GameManager>();
    game->levelManager = levelManager;
    game->boardManager = board;
    game->boosterManager = boosters;
    game->uiManager = ui;
    game->depositPanel = [this](const Korvane::Managers::GameManager::Commodity& c) { opened.push_back(c); };
    if (before) before();
  }

  // The saved file as it is on disk once the store's writer has written what it was given
  // (progress saves go to the disk off the main thread, at once).
  std::string SavedText() {
    world.prefs().Flush();
    std::ifstream in(dir_ / "prefs.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int SavedInt(const std::string& key) {
    world.prefs().Flush();
    Engine::PrefsStore store;
    store.Open(dir_ / "prefs.json");
    return store.GetInt(key, -12345);
  }

  // Two tubes that finish in one move: pour tube 1 onto tube 0.
  std::vector<std::vector<std::vector<int>>> levels = {{{0, 1, 1, 1}, {0, 0, 0, 1}}};
  std::filesystem::path dir_;
  Korvane::Managers::GameManager* game = nullptr;
  Korvane::Managers::LevelManager* levelManager = nullptr;
  Korvane::Managers::BoosterManager* boosters = nullptr;
  BoardFixture::RecorderUI* ui = nullptr;
  std::vector<Korvane::Managers::GameManager::Commodity> opened;
};

}  // namespace GameFixture
