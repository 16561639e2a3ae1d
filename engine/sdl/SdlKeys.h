#pragma once
// SDL key codes to the engine's keys and back.

#include <SDL.h>

#include "engine/Input.h"

namespace Engine::Sdl {

Key KeyFromSdl(SDL_Keycode k);
// The key code a keyboard would send for `k`; SDLK_UNKNOWN for Key::None.
SDL_Keycode SdlFromKey(Key k);

}  // namespace Engine::Sdl
