/*
 * Turns each frame's key and pad events into presses of buttons that are already on screen, so a
 * shortcut follows the same path as a tap. Update hands the events to OnKey or OnPad, which ask
 * OnBoard whether the board can take input before acting on it. The screens are held as references
 * that may be empty and are checked before use, so a missing one makes its shortcut do nothing.
 */
#include "ui/PlayControls.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "game/managers/GameManager.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "pay/WebViewCanvas.h"
#include "ui/SettingView.h"
#include "ui/ShopView.h"

namespace Korvane::Managers {

using Engine::InputEvent;
using Engine::Key;
using Engine::PadButton;

namespace {
void AnswersBack(Engine::Button* b) {
  if (b) b->answersBack = true;
}
}  // namespace

void PlayControls::Start() { MarkWaysBack(); }

// Marks only the buttons that exist at the time of the call; Start makes one such call, so a
// screen built later needs another.
void PlayControls::MarkWaysBack() {
  Engine::World& w = world();
  if (auto* v = gameView.get()) AnswersBack(v->backButton.get());
  for (auto* shop : w.FindObjectsOfType<ShopView>(true)) AnswersBack(shop->closeButton.get());
  for (auto* settings : w.FindObjectsOfType<SettingView>(true)) AnswersBack(settings->closeButton.get());
  if (auto deposit = NetWorkPayC::DepositInfoUI::Instance) AnswersBack(deposit->closeBtn.get());
  if (auto form = NetWorkPayC::CreditCardUI::Instance) AnswersBack(form->closeBtn.get());
  if (auto checkout = NetWorkPayC::WebViewCanvas::Instance) AnswersBack(checkout->closeButton.get());
}

bool PlayControls::OnBoard() const {
  GameView* v = gameView.get();
  BoardFocus* f = boardFocus.get();
  if (!v || !f || !v->gameObject().activeInHierarchy() || !Engine::CanvasGroup::InteractableAt(v->gameObject()))
    return false;
  if (!f->IsSelectable()) return false;
  Engine::World& w = const_cast<PlayControls*>(this)->world();
  // The centre of the focus rectangle stands for the whole board: if something covers that point,
  // the board counts as covered.
  return Engine::EventSystem::Reachable(w, f->gameObject(), f->FocusRect().center());
}

void PlayControls::Press(Engine::Button* b) {
  if (b) b->Press();
}

// n counts from 0, and a number with no tube behind it is ignored.
void PlayControls::TapTube(int n) {
  BoardFocus* f = boardFocus.get();
  Block::Tube* tube = f ? f->TubeInReadingOrder(n) : nullptr;
  if (!tube) return;
  if (auto* es = Engine::EventSystem::current()) es->ShowFocusOn(&f->gameObject());
  f->Tap(tube);
}

void PlayControls::Undo() {
  if (auto* v = gameView.get())
    if (auto* undo = v->undoButton.get()) Press(undo->boosterButton.get());
}

void PlayControls::AddTube() {
  if (auto* v = gameView.get())
    if (auto* add = v->addTubeButton.get()) Press(add->boosterButton.get());
}

void PlayControls::Pause() {
  if (auto* gm = GameManager::InstanceIfAny()) gm->PauseGame();
  if (auto* ui = uiManager.get()) ui->ShowSettingsPanel();
}

void PlayControls::OnKey(const InputEvent& e) {
  if (!OnBoard()) return;
  if (e.key >= Key::Alpha1 && e.key <= Key::Alpha9) {
    // Key codes become indexes by subtraction, which relies on the digit codes being consecutive:
    // key 5 gives 4, the fifth tube.
    TapTube(static_cast<int>(e.key) - static_cast<int>(Key::Alpha1));
  } else if ((e.key == Key::Z && e.ctrl) || (e.key == Key::U && !e.ctrl)) {
    Undo();
  } else if (e.key == Key::A && !e.ctrl) {
    AddTube();
  } else if (e.key == Key::R && !e.ctrl) {
    if (auto* v = gameView.get()) Press(v->resetButton.get());
  }
}

void PlayControls::OnPad(const InputEvent& e) {
  // Start is handled ahead of the board check because it also works on the home screen, and it
  // returns even when neither screen can take it.
  if (e.pad == PadButton::Start) {
    if (OnBoard()) {
      Engine::Debug::Log("PlayControls: Start pressed, game paused");
      Pause();
    } else if (auto* home = homeView.get(); home && home->gameObject().activeInHierarchy() &&
                                            Engine::CanvasGroup::InteractableAt(home->gameObject())) {
      Engine::Button* settings = home->settingButton.get();
      if (settings && Engine::EventSystem::Reachable(world(), settings->gameObject(), settings->FocusRect().center()))
        Press(settings);
    }
    return;
  }
  if (!OnBoard()) return;
  if (e.pad == PadButton::X)
    Undo();
  else if (e.pad == PadButton::Y)
    AddTube();
}

void PlayControls::Update() {
  const Engine::InputState& in = world().input();
  // The events of this frame in their order (two digits in one frame are two taps in order).
  for (size_t i = 0; i < in.events().size(); ++i) {
    // The event is copied and the size read again on each pass, so no reference into the list is
    // held while a press runs other code.
    const InputEvent e = in.events()[i];
    if (e.kind == InputEvent::Kind::KeyDown && !in.textFocus())
      OnKey(e);
    else if (e.kind == InputEvent::Kind::PadDown)
      OnPad(e);
  }
}

}  // namespace Korvane::Managers
