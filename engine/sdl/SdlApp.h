#pragma once
// The desktop front end: a portrait window (or SDL's offscreen driver when headless), its
// renderer, fonts, audio and the event pump that feeds a World's input and application events.

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/render/FrameRenderer.h"

namespace Engine {
class World;
}

namespace Engine::Sdl {

class SdlRenderDevice;
class SdlTextRasterizer;
class SdlAudioDevice;
class SdlImGui;

struct SdlAppConfig {
  bool headless = false;
  int width = 540;
  int height = 960;
  std::string title = "Korvane Cubes";
  std::string resourcesDir;  // a shipped font is looked for under fonts/
  bool audio = true;
  // Off for headless scripted runs and tools: frames advance without drawing or presenting, and
  // a screenshot draws the frame it saves (the same pixels a present would have shown).
  bool drawEveryFrame = true;
};

class SdlApp {
 public:
  SdlApp();
  ~SdlApp();
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  // False with `error` set when no window or renderer could be made.
  bool Init(const SdlAppConfig& config, std::string& error);
  // Makes `world` draw into this window each frame and makes the fonts and audio current.
  void Attach(World& world);
  void Detach();

  // Feeds pending events to the attached world; false once the window was asked to close (the
  // close button, or SIGINT/SIGTERM, which SDL turns into a quit event).
  bool PumpEvents();

  // Puts input into SDL's event queue as the window system would, at a screen point (pixels,
  // bottom-left origin, as the world sees them); the next PumpEvents delivers it.
  void PushPointerMove(Vector2 screen);
  void PushPointerButton(Vector2 screen, bool down);
  void PushKey(Key key, bool down);
  void PushText(const std::string& utf8);
  // Asks the window system for a new window size (window units); the resize arrives as events.
  void ResizeWindow(int width, int height);
  // Whether the window has that size and the world's screen has caught up with it.
  bool WindowSizeSettled(int width, int height) const;
  // Mouse-wheel notches (positive: away from the player, scrolling up) with the pointer there.
  void PushWheel(Vector2 screen, float notches);
  // A game controller that exists only in SDL (a virtual joystick with SDL's controller mapping),
  // for scripted runs and tests: its buttons and stick go through SDL's controller events like a
  // real pad's. False with `error` set when SDL cannot make one. Attached once; later calls do
  // nothing.
  bool AttachVirtualPad(std::string& error);
  bool hasVirtualPad() const { return virtualPad_ != nullptr; }
  // Presses or releases a button of the virtual pad; the next PumpEvents delivers it.
  void PushPadButton(PadButton button, bool down);
  // Puts the virtual pad's left stick at (x, y), each -1..1 (y > 0: pushed up).
  void PushPadStick(float x, float y);
  // How often something asked the virtual pad to rumble (a rumble of strength 0 ends one and
  // is not counted).
  int virtualPadRumbles() const { return virtualRumbles_; }
  // Window coordinates (top-left origin, window units) of a screen point, and back.
  Vector2 ScreenToWindow(Vector2 screen) const;
  Vector2 WindowToScreen(float x, float y) const;
  // Sleeps what is left of a frame of `targetFps` since the previous call; the seconds since then.
  float PaceFrame(int targetFps);
  double SecondsSinceLastFrame() const;
  // Sleeps until an event is queued or `seconds` have passed; false when it did not sleep (an
  // event was already waiting).
  bool WaitForEvents(double seconds);
  // Whether a press or a release (key, pointer button, finger, pad button) is waiting to be taken.
  bool HasPendingPress();

  // Writes the frame as presented: the world as it stands and the panels of the last GUI pass.
  bool SaveScreenshot(const std::string& path);
  // Rumbles the controller last used (or last connected), if any.
  void Rumble(float strength, int milliseconds);

  FrameRenderer& frameRenderer() { return frame_; }
  SdlRenderDevice& device() { return *device_; }
  SdlTextRasterizer* text() { return text_.get(); }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  bool headless() const { return config_.headless; }

 private:
  void SyncScreenSize();
  void UpdateTextInput();
  bool InitControllers();
  void OpenController(int deviceIndex);
  void CloseController(SDL_JoystickID id);
  // The left stick acts as a d-pad: one press when it is pushed past the middle, the release
  // when it comes back near the centre.
  void FeedStick(Uint8 axis, Sint16 value);
  static int SDLCALL OnVirtualRumble(void* self, Uint16 low, Uint16 high);
  SdlAppConfig config_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_GameController*> pads_;
  SDL_GameController* pad_ = nullptr;  // the one rumbles go to
  bool controllersInit_ = false;
  SDL_Joystick* virtualPad_ = nullptr;
  int virtualRumbles_ = 0;
  int stickX_ = 0, stickY_ = 0;  // -1, 0 or 1: the d-pad direction the stick holds
  std::unique_ptr<SdlRenderDevice> device_;
  std::unique_ptr<SdlTextRasterizer> text_;
  std::unique_ptr<SdlAudioDevice> audio_;
  std::unique_ptr<SdlImGui> imgui_;
  FrameRenderer frame_;
  World* world_ = nullptr;
  bool textInput_ = false;
  bool clipboardSet_ = false;
  Uint64 lastTick_ = 0;
  bool sdlInit_ = false;
};

}  // namespace Engine::Sdl
