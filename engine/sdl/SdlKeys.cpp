/*
 * Translates keys and controller buttons between SDL's codes and the engine's, with no state of
 * its own. Letters, digits and F1 to F12 are shifted as whole ranges and the other keys go through
 * a switch in each direction, so a new key has to be added to both. Buttons have one table, which
 * the reverse lookup searches.
 */
#include "engine/sdl/SdlKeys.h"

namespace Engine::Sdl {

Key KeyFromSdl(SDL_Keycode k) {
  // The offset within the range carries over, which needs both sides to list these keys
  // consecutively and in the same order: SDLK_c is 2 past SDLK_a and becomes the key 2 past
  // Key::A.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN:
    // Both Enter keys become one engine key, so the way back cannot tell them apart and gives
    // SDLK_RETURN.
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_DELETE: return Key::Delete;
    case SDLK_TAB: return Key::Tab;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_HOME: return Key::Home;
    case SDLK_END: return Key::End;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_AC_BACK: return Key::AcBack;
    // Keys the engine has no name for end up here as Key::None, so callers can pass on whatever
    // code SDL reports.
    default: return Key::None;
  }
}

PadButton PadButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::DpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::DpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::DpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::DpadRight;
    default: return PadButton::None;
  }
}

SDL_GameControllerButton SdlFromPadButton(PadButton b) {
  // Trying each SDL button through PadButtonFromSdl keeps the two directions in step: a button
  // added to that switch is found here too. DpadUp, for example, is found when i reaches
  // SDL_CONTROLLER_BUTTON_DPAD_UP.
  for (int i = 0; i < SDL_CONTROLLER_BUTTON_MAX; ++i)
    if (PadButtonFromSdl(static_cast<Uint8>(i)) == b) return static_cast<SDL_GameControllerButton>(i);
  return SDL_CONTROLLER_BUTTON_INVALID;
}

SDL_Keycode SdlFromKey(Key k) {
  int i = static_cast<int>(k);
  // The same shift as in KeyFromSdl, run backwards: Key::Alpha7 is 7 past Key::Alpha0 and gives
  // SDLK_7. Letters give SDL's lower-case codes, whatever the state of Shift.
  if (k >= Key::A && k <= Key::Z) return SDLK_a + (i - static_cast<int>(Key::A));
  if (k >= Key::Alpha0 && k <= Key::Alpha9) return SDLK_0 + (i - static_cast<int>(Key::Alpha0));
  if (k >= Key::F1 && k <= Key::F12) return SDLK_F1 + (i - static_cast<int>(Key::F1));
  switch (k) {
    case Key::Space: return SDLK_SPACE;
    case Key::Return: return SDLK_RETURN;
    case Key::Escape: return SDLK_ESCAPE;
    case Key::Backspace: return SDLK_BACKSPACE;
    case Key::Delete: return SDLK_DELETE;
    case Key::Tab: return SDLK_TAB;
    case Key::LeftArrow: return SDLK_LEFT;
    case Key::RightArrow: return SDLK_RIGHT;
    case Key::UpArrow: return SDLK_UP;
    case Key::DownArrow: return SDLK_DOWN;
    case Key::Home: return SDLK_HOME;
    case Key::End: return SDLK_END;
    case Key::LeftShift: return SDLK_LSHIFT;
    case Key::RightShift: return SDLK_RSHIFT;
    case Key::LeftControl: return SDLK_LCTRL;
    case Key::RightControl: return SDLK_RCTRL;
    case Key::AcBack: return SDLK_AC_BACK;
    default: return SDLK_UNKNOWN;
  }
}

}  // namespace Engine::Sdl
