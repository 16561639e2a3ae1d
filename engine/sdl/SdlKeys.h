#pragma once
// SDL key codes to the engine's keys.

#include <SDL.h>

#include "engine/Input.h"

namespace Engine::Sdl {

Key KeyFromSdl(SDL_Keycode k);

}  // namespace Engine::Sdl
