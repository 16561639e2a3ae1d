#pragma once
// Dear ImGui on an SDL_Renderer: the platform half is imgui's SDL backend; the drawing half is
// ours (SDL_RenderGeometryRaw over imgui's vertex lists), as the packaged imgui has no renderer
// backend for SDL_Renderer.

#include <SDL.h>

union SDL_Event;

namespace Engine::Sdl {

class SdlImGui {
 public:
  SdlImGui() = default;
  ~SdlImGui();
  SdlImGui(const SdlImGui&) = delete;
  SdlImGui& operator=(const SdlImGui&) = delete;

  bool Init(SDL_Window* window, SDL_Renderer* renderer);
  // True when imgui wants the event for itself (typing into a panel, a click on a panel).
  bool ProcessEvent(const SDL_Event& e);
  void NewFrame();
  void Render();
  bool wantsMouse() const;

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* font_ = nullptr;
  bool ready_ = false;
};

}  // namespace Engine::Sdl
