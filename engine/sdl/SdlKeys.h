#pragma once
// SDL key codes and game-controller buttons to the engine's and back.

#include <SDL.h>

#include "engine/Input.h"

namespace Engine::Sdl {

Key KeyFromSdl(SDL_Keycode k);
// The key code a keyboard would send for `k`; SDLK_UNKNOWN for Key::None.
SDL_Keycode SdlFromKey(Key k);
PadButton PadButtonFromSdl(Uint8 button);
// SDL_CONTROLLER_BUTTON_INVALID for PadButton::None.
SDL_GameControllerButton SdlFromPadButton(PadButton b);

}  // namespace Engine::Sdl
