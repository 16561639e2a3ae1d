#include "engine/sdl/SdlImGui.h"

#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

namespace Engine::Sdl {

SdlImGui::~SdlImGui() {
  if (!ready_) return;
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
  font_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!font_) return false;
  SDL_UpdateTexture(font_, nullptr, pixels, w * 4);
  SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
  io.Fonts->SetTexID(static_cast<ImTextureID>(font_));
  ready_ = true;
  return true;
}

bool SdlImGui::ProcessEvent(const SDL_Event& e) {
  if (!ready_) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

bool SdlImGui::wantsMouse() const { return ready_ && ImGui::GetIO().WantCaptureMouse; }

void SdlImGui::NewFrame() {
  if (!ready_) return;
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

void SdlImGui::Render() {
  if (!ready_) return;
  ImGui::Render();
  ImDrawData* dd = ImGui::GetDrawData();
  if (!dd) return;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  ImVec2 scale = dd->FramebufferScale;
  SDL_Rect oldClip;
  SDL_RenderGetClipRect(renderer_, &oldClip);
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
      SDL_Rect clip{static_cast<int>((cmd.ClipRect.x - off.x) * scale.x), static_cast<int>((cmd.ClipRect.y - off.y) * scale.y),
                    static_cast<int>((cmd.ClipRect.z - cmd.ClipRect.x) * scale.x),
                    static_cast<int>((cmd.ClipRect.w - cmd.ClipRect.y) * scale.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      const ImDrawVert* v = vtx + cmd.VtxOffset;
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
