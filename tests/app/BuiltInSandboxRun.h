#pragma once
// A game run on the payment sandbox built into the game: no settings file of the player's is
// found (the config folder is the test's own, and empty).

#include <cstdlib>

#include "app/GameRun.h"

namespace KorvaneTest {

class BuiltInSandboxRunTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    fs::create_directories(dir / "config");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    GameRunTest::TearDown();
  }
};

}  // namespace KorvaneTest
