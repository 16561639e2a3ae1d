/*
 * Feeds SDL events to Dear ImGui and paints its output through SDL_RenderGeometryRaw. A frame runs
 * from NewFrame, through the panels' own ImGui calls, to EndFrame, which builds the draw data and
 * copies the panel rectangles; Draw may follow. ProcessEvent tests presses and the wheel against
 * those copied rectangles. Until Init succeeds, ready_ keeps the event, frame and drawing methods
 * idle.
 */
#include "engine/sdl/SdlImGui.h"

#include <imgui.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_sdl.h>

namespace Engine::Sdl {

namespace {
// The slots follow ImGui's MouseDown order, right 1 and middle 2, where SDL numbers middle before
// right. Other buttons give -1, which callers must test before casting to an index.
int ButtonIndex(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}
}  // namespace

SdlImGui::~SdlImGui() {
  if (!ready_) return;
  // The backend keeps its data in the ImGui context, so it shuts down before the context goes. The
  // font texture belongs to the renderer, which must therefore outlive this object.
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  if (font_) SDL_DestroyTexture(font_);
}

bool SdlImGui::Init(SDL_Window* window, SDL_Renderer* renderer) {
  renderer_ = renderer;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini next to the player's working folder
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForSDLRenderer(window)) return false;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // On little-endian machines ABGR8888 lies in memory as R, G, B, A, the byte order
  // GetTexDataAsRGBA32 hands out.
  font_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!font_) return false;
  SDL_UpdateTexture(font_, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
  // Text and plain shapes share this atlas; the ID comes back through cmd.GetTexID() in Draw,
  // which casts it to SDL_Texture again.
  io.Fonts->SetTexID(static_cast<ImTextureID>(font_));
  ready_ = true;
  return true;
}

bool SdlImGui::OverPanel(float x, float y) const {
  // Right and bottom edges are outside: a panel at x 10 with width 100 takes 10 up to, but not
  // including, 110.
  for (const Box& b : panels_)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return true;
  return false;
}

bool SdlImGui::ProcessEvent(const SDL_Event& e) {
  if (!ready_) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  switch (e.type) {
    case SDL_MOUSEMOTION:
      mouseX_ = static_cast<float>(e.motion.x);
      mouseY_ = static_cast<float>(e.motion.y);
      return false;
    case SDL_MOUSEBUTTONDOWN: {
      mouseX_ = static_cast<float>(e.button.x);
      mouseY_ = static_cast<float>(e.button.y);
      int b = ButtonIndex(e.button.button);
      if (b < 0) return false;
      held_[static_cast<size_t>(b)] = true;
      pressedSinceFrame_[static_cast<size_t>(b)] = true;
      bool mine = OverPanel(mouseX_, mouseY_);
      captured_[static_cast<size_t>(b)] = mine;
      return mine;
    }
    case SDL_MOUSEBUTTONUP: {
      mouseX_ = static_cast<float>(e.button.x);
      mouseY_ = static_cast<float>(e.button.y);
      int b = ButtonIndex(e.button.button);
      if (b < 0) return false;
      held_[static_cast<size_t>(b)] = false;
      // The press decides, not the position now: pressed on a panel and let go over the game gives
      // true, the reverse gives false.
      bool mine = captured_[static_cast<size_t>(b)];
      captured_[static_cast<size_t>(b)] = false;
      return mine;
    }
    case SDL_MOUSEWHEEL:
      return OverPanel(mouseX_, mouseY_);
    case SDL_WINDOWEVENT:
      // A position this far off hovers nothing; the next motion or button event brings the pointer
      // back.
      if (e.window.event == SDL_WINDOWEVENT_LEAVE) mouseX_ = mouseY_ = -1e30f;
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return ImGui::GetIO().WantTextInput;
    default:
      return false;
  }
}

void SdlImGui::NewFrame() {
  if (!ready_) return;
  ImGui_ImplSDL2_NewFrame();
  // The backend reads SDL's global mouse state, which pushed events never change: use what the
  // queue said. A press and release within one frame still counts as held for that frame.
  ImGuiIO& io = ImGui::GetIO();
  // Set after the backend's NewFrame, so its values are replaced, and before ImGui::NewFrame,
  // which reads them.
  io.MousePos = ImVec2(mouseX_, mouseY_);
  for (size_t i = 0; i < held_.size(); ++i) {
    io.MouseDown[i] = held_[i] || pressedSinceFrame_[i];
    pressedSinceFrame_[i] = false;
  }
  ImGui::NewFrame();
  inFrame_ = true;
}

void SdlImGui::RememberPanels() {
  panels_.clear();
  ImGuiContext* ctx = ImGui::GetCurrentContext();
  if (!ctx) return;
  for (ImGuiWindow* w : ctx->Windows) {
    // Windows that take no input must not swallow clicks meant for the game.
    if (!w->WasActive || w->Hidden || (w->Flags & ImGuiWindowFlags_NoInputs) || w->ParentWindow) continue;
    // imgui's own debug window lives off screen until someone opens it.
    if (w->Flags & ImGuiWindowFlags_Tooltip) continue;
    panels_.push_back({w->Pos.x, w->Pos.y, w->Size.x, w->Size.y});
  }
}

void SdlImGui::EndFrame() {
  // Without an open frame this does nothing, so a repeated call is harmless.
  if (!ready_ || !inFrame_) return;
  inFrame_ = false;
  ImGui::Render();
  RememberPanels();
}

bool SdlImGui::HasDrawing() const {
  if (!ready_) return false;
  ImDrawData* dd = ImGui::GetDrawData();
  // Valid holds from Render until the next NewFrame, so in the middle of a frame the answer is
  // false.
  return dd && dd->Valid && dd->TotalVtxCount > 0;
}

void SdlImGui::Draw() {
  if (!ready_) return;
  ImDrawData* dd = ImGui::GetDrawData();
  if (!dd || !dd->Valid) return;
  ImVec2 scale = dd->FramebufferScale;
  for (int n = 0; n < dd->CmdListsCount; ++n) {
    const ImDrawList* list = dd->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      ImVec2 off = dd->DisplayPos;
      // ClipRect holds two corners, SDL wants corner and size. With DisplayPos 0,0 and scale 2,
      // (10, 20, 110, 70) becomes x 20, y 40, w 200, h 100.
      SDL_Rect clip{static_cast<int>((cmd.ClipRect.x - off.x) * scale.x), static_cast<int>((cmd.ClipRect.y - off.y) * scale.y),
                    static_cast<int>((cmd.ClipRect.z - cmd.ClipRect.x) * scale.x),
                    static_cast<int>((cmd.ClipRect.w - cmd.ClipRect.y) * scale.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      // Position, colour and uv are interleaved, hence the struct size as every stride. Indices
      // count from VtxOffset, so the vertex count shrinks by it: 1000 vertices at offset 400 leave
      // 600.
      SDL_RenderGeometryRaw(renderer_, static_cast<SDL_Texture*>(cmd.GetTexID()),
                            reinterpret_cast<const float*>(&v->pos), sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert),
                            reinterpret_cast<const float*>(&v->uv), sizeof(ImDrawVert),
                            list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset), idx + cmd.IdxOffset,
                            static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
}

}  // namespace Engine::Sdl
