/*
 * Polls four keys in Update and runs the matching check against the running game, with the outcome
 * in the log. The checks look up GameManager at the moment of the press and log a missing manager
 * instead of calling through it. Both toast checks share ShowToast, and OnGUI draws the key list
 * that OverlayLines builds.
 */
#include "game/tools/TutorialTestHelper.h"

#include <imgui/imgui.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "game/board/BoardManager.h"
#include "game/board/Tube.h"
#include "game/managers/GameManager.h"

namespace Korvane::Utils {

using Engine::Debug;
using Managers::GameManager;

// The tests are independent, so keys pressed in the same frame, or one key set for two checks, run
// each matching check in this order.
void TutorialTestHelper::Update() {
  if (Engine::Input::GetKeyDown(testTutorialKey)) TestTutorial();
  if (Engine::Input::GetKeyDown(testToastKey)) TestToast();
  if (Engine::Input::GetKeyDown(testTubeSelectionKey)) TestTubeSelection();
  if (Engine::Input::GetKeyDown(testLevel2MessageKey)) TestLevel2Message();
}

// Only looks and logs: the presence of a board manager is the whole test, and no tutorial is
// started.
void TutorialTestHelper::TestTutorial() {
  Debug::Log("=== TUTORIAL TEST ===");
  GameManager* gm = GameManager::Instance();
  if (!gm) {
    Debug::LogError("GameManager.Instance is null!");
    return;
  }
  Debug::Log("Current level: {0}", gm->GetCurrentGameLevel());
  if (gm->GetBoardManager()) {
    Debug::Log("BoardManager found, tutorial system should work");
  } else {
    Debug::LogError("BoardManager is null!");
  }
}

// A shown toast returns silently. Otherwise the three lines tell which link broke: when the first
// two report true, ShowToast of the UI manager itself returned false.
void TutorialTestHelper::ShowToast(const char* message, float duration) {
  GameManager* gm = GameManager::Instance();
  Managers::UIManagerBase* ui = gm ? gm->GetUIManager() : nullptr;
  if (ui && ui->ShowToast(message, duration)) return;
  Debug::LogError("Toast system not found!");
  Debug::Log("GameManager.Instance: {0}", Engine::TF(gm != nullptr));
  Debug::Log("UIManager: {0}", Engine::TF(ui != nullptr));
  Debug::Log("ToastView: {0}", Engine::TF(false));
}

void TutorialTestHelper::TestToast() {
  Debug::Log("=== TOAST TEST ===");
  ShowToast(kTestToast, 3.0f);
}

void TutorialTestHelper::TestLevel2Message() {
  Debug::Log("=== LEVEL 2 MESSAGE TEST ===");
  ShowToast(kLevel2Message, 4.0f);
}

void TutorialTestHelper::TestTubeSelection() {
  Debug::Log("=== TUBE SELECTION TEST ===");
  auto tubes = world().FindObjectsOfType<Block::Tube>();
  // This must come before front(), which is undefined on an empty vector.
  if (tubes.empty()) {
    Debug::LogWarning("No tubes found in scene");
    return;
  }
  Debug::Log("Found {0} tubes, simulating selection of first tube", tubes.size());
  GameManager* gm = GameManager::Instance();
  Managers::BoardManager* board = gm ? gm->GetBoardManager() : nullptr;
  if (!board) {
    Debug::LogError("BoardManager is null!");
    return;
  }
  board->OnTutorialTubeSelected(tubes.front());
}

std::array<std::string, 4> TutorialTestHelper::OverlayLines() const {
  return {fmt::format("Press {0} to test tutorial activation", Engine::KeyName(testTutorialKey)),
          fmt::format("Press {0} to test toast system", Engine::KeyName(testToastKey)),
          fmt::format("Press {0} to test tube selection", Engine::KeyName(testTubeSelectionKey)),
          fmt::format("Press {0} to test level 2 message", Engine::KeyName(testLevel2MessageKey))};
}

void TutorialTestHelper::OnGUI() {
  // Only inside the backend's immediate-mode frame; headless runs have none, the keys still work.
  if (!world().onGuiBegin || !ImGui::GetCurrentContext()) return;
  // Set before each Begin without a condition, so the window returns to this place and size every
  // frame.
  ImGui::SetNextWindowPos(ImVec2(10, 10));
  ImGui::SetNextWindowSize(ImVec2(300, 150));
  if (ImGui::Begin(kOverlayTitle, nullptr, ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
    for (const std::string& line : OverlayLines()) ImGui::TextUnformatted(line.c_str());
  }
  // ImGui wants End after every Begin, even when Begin returned false, so it stays outside the if.
  ImGui::End();
}

}  // namespace Korvane::Utils
