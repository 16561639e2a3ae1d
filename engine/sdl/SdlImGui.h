#pragma once
// Dear ImGui on an SDL_Renderer: the platform half is imgui's SDL backend; the drawing half is
// ours (SDL_RenderGeometryRaw over imgui's vertex lists), as the packaged imgui has no renderer
// backend for SDL_Renderer.
//
// The pointer imgui sees is the one the event queue carries (not SDL's global mouse state), so
// pushed events and a real mouse reach the panels alike. Which clicks a panel takes is decided by
// where the press lands (on a panel drawn last frame) and is kept for its release, so a click on a
// panel ends there and the next one elsewhere reaches the game.

#include <SDL.h>

#include <array>
#include <vector>

union SDL_Event;

namespace Engine::Sdl {

class SdlImGui {
 public:
  SdlImGui() = default;
  ~SdlImGui();
  SdlImGui(const SdlImGui&) = delete;
  SdlImGui& operator=(const SdlImGui&) = delete;

  bool Init(SDL_Window* window, SDL_Renderer* renderer);
  // True when the event is the panels' alone (a press on a panel and its release, typing into a
  // panel's field); pointer motion is shared.
  bool ProcessEvent(const SDL_Event& e);
  void NewFrame();
  // Ends imgui's frame (the panels' draw lists stay until the next frame begins).
  void EndFrame();
  // Draws the last ended frame's panels into the renderer's frame. Only into a frame that will be
  // presented or read back: the renderer queues what it is given until then.
  void Draw();
  // Whether the last ended frame has anything to draw.
  bool HasDrawing() const;
  // Whether a window point (top-left origin) lies on a panel of the last frame.
  bool OverPanel(float x, float y) const;

 private:
  struct Box {
    float x, y, w, h;
  };
  void RememberPanels();
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* font_ = nullptr;
  bool ready_ = false;
  bool inFrame_ = false;
  std::vector<Box> panels_;
  float mouseX_ = -1e30f, mouseY_ = -1e30f;
  std::array<bool, 3> held_{}, pressedSinceFrame_{}, captured_{};
};

}  // namespace Engine::Sdl
