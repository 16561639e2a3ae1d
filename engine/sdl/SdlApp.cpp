/*
 * Connects a World to the desktop through SDL: Init opens the window, renderer, text, sound and
 * panels, and Attach hooks drawing and panels into the world's callbacks. PumpEvents then turns
 * SDL events into the world's input, while PaceFrame holds the frame rate and measures each step.
 * Scripted input from the Push methods goes through SDL too, so it takes the same path as a
 * player's. The world's screen has y up in render pixels and the window has y down in its own
 * units, so positions are converted on the way in and out.
 */
#include "engine/sdl/SdlApp.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/Application.h"
#include "engine/Clipboard.h"
#include "engine/AudioDevice.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "engine/sdl/SdlAudioDevice.h"
#include "engine/sdl/SdlImGui.h"
#include "engine/sdl/SdlKeys.h"
#include "engine/sdl/SdlRenderDevice.h"
#include "engine/sdl/SdlTextRasterizer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"

namespace Engine::Sdl {

SdlApp::SdlApp() = default;

SdlApp::~SdlApp() {
  // The order matters: the world's hooks and the current text and audio pointers go first, then
  // the objects built on the renderer, then the renderer and window, and SDL itself last.
  Detach();
  if (clipboardSet_) Clipboard::SetBackend({});
  imgui_.reset();
  text_.reset();
  device_.reset();
  audio_.reset();
  for (SDL_GameController* c : pads_) SDL_GameControllerClose(c);
  pads_.clear();
  pad_ = nullptr;
  if (virtualPad_) {
    // Device indices shift as pads come and go, so the virtual pad is remembered by its instance
    // id and its index is looked up again for the detach.
    SDL_JoystickID id = SDL_JoystickInstanceID(virtualPad_);
    SDL_JoystickClose(virtualPad_);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlInit_) {
    // Init can fail after SDL_Init but before TTF_Init, so the font library is checked separately.
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
  }
}

namespace {
std::string NoDisplay(const std::string& detail = {}) {
  return "no display was found" + (detail.empty() ? "" : " (" + detail + ")") + "; run with --headless or set DISPLAY";
}
bool Set(const char* name) {
  // A variable that is set but empty counts as unset, so an empty DISPLAY means no display.
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

// Brings the parts up in order of dependence and returns false with error set at the first one the
// game cannot do without. A missing font, sound device or panel layer is not fatal. Whatever was
// made before a failure is left for the destructor, which tests each part before releasing it.
bool SdlApp::Init(const SdlAppConfig& config, std::string& error) {
  config_ = config;
  // Without a display SDL would fall back to drawing off screen, and the game would run unseen
  // for ever. A video driver chosen by hand is the player's business.
  // The browser's page is always there to draw on: its canvas is the display.
#ifdef __EMSCRIPTEN__
  const bool driverChosen = true;
#else
  const bool driverChosen = Set("SDL_VIDEODRIVER");
#endif
  if (!config.headless && !driverChosen) {
    const bool x11 = Set("DISPLAY"), wayland = Set("WAYLAND_DISPLAY");
    if (!x11 && !wayland) {
      error = NoDisplay();
      return false;
    }
    // Only the display systems that were named, in SDL's order: a display that does not answer
    // fails the start instead of falling through to the others.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
  }
  if (config.headless) {
    // No display needed: draw into memory, and let audio run on the silent driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Hints set this way give way to environment variables of the same name, so an SDL_AUDIODRIVER
    // set by hand still wins.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // The software renderer needs no GL; not loading EGL keeps headless runs lean (and free of
    // the GL stack's leaks under the leak checker).
    setenv("SDL_VIDEO_EGL_DRIVER", "none", 0);
  }
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");  // a finger is the pointer
  // The click that brings the window to the front also reaches the game, instead of being spent on
  // the focus change.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    // The missing-display message is used only when the driver was picked from DISPLAY or
    // WAYLAND_DISPLAY; otherwise SDL's own reason is given.
    error = !config.headless && !driverChosen ? NoDisplay(SDL_GetError()) : std::string("SDL_Init: ") + SDL_GetError();
    return false;
  }
  sdlInit_ = true;
  // A player at the window may play with a pad; headless runs take one only when a script
  // attaches its virtual pad. The pads already plugged in announce themselves as added.
  if (!config.headless) InitControllers();
  if (TTF_Init() != 0) {
    error = std::string("TTF_Init: ") + TTF_GetError();
    return false;
  }
  // With high DPI allowed, the render output can have more pixels than the window has units, which
  // is why ScreenToWindow and WindowToScreen scale.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (config.headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                             config.height, flags);
  if (!window_) {
    error = std::string("SDL_CreateWindow: ") + SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, 270, 480);
  renderer_ = SDL_CreateRenderer(window_, -1, config.headless ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    error = std::string("SDL_CreateRenderer: ") + SDL_GetError();
    return false;
  }
  device_ = std::make_unique<SdlRenderDevice>(renderer_);
  text_ = std::make_unique<SdlTextRasterizer>(SdlTextRasterizer::FindFont(config.resourcesDir, false),
                                              SdlTextRasterizer::FindFont(config.resourcesDir, true),
                                              SdlTextRasterizer::FallbackFont());
  if (!text_->ok()) Debug::LogError("{0}", SdlTextRasterizer::MissingFontMessage(config.resourcesDir));
  if (config.audio) {
    audio_ = std::make_unique<SdlAudioDevice>();
    // When no sound device opens, audio_ goes back to null, and Attach then sets no current audio
    // device.
    if (!audio_->Open()) audio_.reset();
  }
  // Copy and paste meet the rest of the desktop (a card number copied from elsewhere).
  Clipboard::SetBackend({[] {
                           char* text = SDL_GetClipboardText();
                           std::string out = text ? text : "";
                           // The string belongs to the caller and was allocated by SDL, so it must
                           // go back through SDL_free.
                           SDL_free(text);
                           return out;
                         },
                         [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
  clipboardSet_ = true;
  imgui_ = std::make_unique<SdlImGui>();
  if (!imgui_->Init(window_, renderer_)) {
    Debug::LogWarning("GUI: immediate-mode panels unavailable");
    imgui_.reset();
  }
  // Starts the frame clock, so the first PaceFrame does not count the time spent in Init.
  lastTick_ = SDL_GetPerformanceCounter();
  return true;
}

// Called from both Init and AttachVirtualPad; the flag makes SDL's subsystem start once. Init
// ignores a failure, so the game runs on without pads, and a later call tries again.
bool SdlApp::InitControllers() {
  if (controllersInit_) return true;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  controllersInit_ = true;
  return true;
}

// Takes the device index of an added event and compares instance ids, which stay with a pad while
// it is connected, so a pad already open is not opened twice. The first pad opened becomes pad_,
// the one that Rumble shakes.
void SdlApp::OpenController(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  for (SDL_GameController* c : pads_)
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) return;
  pads_.push_back(c);
  if (!pad_) pad_ = c;
}

void SdlApp::CloseController(SDL_JoystickID id) {
  for (auto it = pads_.begin(); it != pads_.end(); ++it) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) != id) continue;
    if (pad_ == *it) pad_ = nullptr;
    SDL_GameControllerClose(*it);
    pads_.erase(it);
    break;
  }
  // If the active pad was the one removed, the longest-open pad that remains takes over; with none
  // left pad_ stays null and Rumble does nothing.
  if (!pad_ && !pads_.empty()) pad_ = pads_.front();
}

// Turns the left stick into d-pad presses, one axis at a time, with a gap between the press and
// release levels so that a trembling stick does not flicker. From rest, 20000 presses right,
// easing back to 12000 keeps it held, and 7000 releases it.
void SdlApp::FeedStick(Uint8 axis, Sint16 value) {
  if (!world_ || (axis != SDL_CONTROLLER_AXIS_LEFTX && axis != SDL_CONTROLLER_AXIS_LEFTY)) return;
  constexpr int kPress = 16000, kRelease = 8000;  // of 32767: a clear push, and back near the centre
  bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
  int& held = horizontal ? stickX_ : stickY_;
  int now = held;
  if (value >= kPress) now = 1;
  else if (value <= -kPress) now = -1;
  else if (value > -kRelease && value < kRelease) now = 0;
  if (now == held) return;
  // SDL's y grows downwards.
  PadButton minus = horizontal ? PadButton::DpadLeft : PadButton::DpadUp;
  PadButton plus = horizontal ? PadButton::DpadRight : PadButton::DpadDown;
  InputState& in = world_->input();
  // Release comes before press: a stick thrown from one side to the other between two events lets
  // go of the old direction first, so one axis does not hold both.
  if (held != 0) in.FeedPadButton(held < 0 ? minus : plus, false);
  if (now != 0) in.FeedPadButton(now < 0 ? minus : plus, true);
  held = now;
}

void SdlApp::SyncScreenSize() {
  if (!world_) return;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // An empty output size is ignored, so the world keeps its last usable size.
  if (w > 0 && h > 0) {
    world_->screenWidth = w;
    world_->screenHeight = h;
  }
}

// The hooks capture this object, so the app must outlive the world's use of them or be detached
// first. Detach clears the hooks of the current world only, so call it before attaching another.
// In a drawn frame the picture is rendered in onRender and presented at the end of onGuiEnd.
void SdlApp::Attach(World& world) {
  world_ = &world;
  SyncScreenSize();
  TextRasterizer::SetCurrent(text_.get());
  AudioDevice::SetCurrent(audio_.get());
  world.onRender = [this] {
    if (config_.drawEveryFrame) frame_.Render(*world_, *device_, text_.get());
  };
  world.onGuiBegin = [this] {
    if (imgui_) imgui_->NewFrame();
  };
  world.onGuiEnd = [this] {
    if (imgui_) imgui_->EndFrame();
    // Comes after EndFrame, so that each NewFrame is closed even when frames are not drawn.
    // SaveScreenshot still renders on request in that mode.
    if (!config_.drawEveryFrame) return;
    // Panels go over the frame, so an unchanged frame is shown again under them.
    if (imgui_ && imgui_->HasDrawing()) device_->ShowAgain();
    if (imgui_) imgui_->Draw();
    device_->Present();
  };
}

// A second call does nothing, as world_ is null by then. The current rasterizer and audio device
// are cleared only if they are still ours, so a later owner keeps its own.
void SdlApp::Detach() {
  if (!world_) return;
  world_->onRender = nullptr;
  world_->onGuiBegin = nullptr;
  world_->onGuiEnd = nullptr;
  if (TextRasterizer::Current() == text_.get()) TextRasterizer::SetCurrent(nullptr);
  if (AudioDevice::Current() == audio_.get()) AudioDevice::SetCurrent(nullptr);
  world_ = nullptr;
}

// Keeps SDL's text input on while the selected object has an InputField. SDL is called only on a
// change, since starting text input can bring up an on-screen keyboard.
void SdlApp::UpdateTextInput() {
  EventSystem* es = EventSystem::current();
  GameObject* sel = es ? es->selectedGameObject() : nullptr;
  bool want = sel && sel->GetComponent<InputField>();
  if (want != textInput_) {
    textInput_ = want;
    if (want) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
}

// Empties SDL's queue into the world's input and returns false once a quit event was seen, though
// the events behind it are still handled. With no world attached it returns true and leaves the
// queue alone.
bool SdlApp::PumpEvents() {
  if (!world_) return true;
  InputState& in = world_->input();
  auto toScreen = [&](int x, int y) { return WindowToScreen(static_cast<float>(x), static_cast<float>(y)); };
  bool keepRunning = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The panels see each event first, and one they take goes no further, whatever its type.
    if (imgui_ && imgui_->ProcessEvent(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        keepRunning = false;
        break;
      case SDL_MOUSEMOTION:
        in.FeedMousePosition(toScreen(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      // Left is button 0 and right is 1; any other button, extra side buttons included, counts as
      // 2.
      case SDL_MOUSEBUTTONUP: {
        // Each press and release at its own place: several can come in one frame.
        int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
        in.FeedMousePosition(toScreen(e.button.x, e.button.y));
        // SDL gives this id to mouse events it makes from touches, which lets the input tell a
        // finger from a mouse.
        in.FeedMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN, e.button.which == SDL_TOUCH_MOUSEID);
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // Repeats are dropped, so a held key is one press and one release; repeated characters
        // still arrive as text events.
        if (!e.key.repeat) in.FeedKey(KeyFromSdl(e.key.keysym.sym), e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT:
        in.FeedText(e.text.text);
        break;
      case SDL_MOUSEWHEEL: {
        // With natural scrolling SDL reports the wheel values reversed, and the factor of -1 turns
        // them back.
        float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        in.FeedScroll({static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          // Sent for sizes set by the program as well as by the user, so ResizeWindow also ends up
          // here.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            SyncScreenSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Application::SetFocused(true);
            world_->SendApplicationFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            Application::SetFocused(false);
            world_->SendApplicationFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            world_->SendApplicationPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            world_->SendApplicationPause(false);
            break;
          default:
            break;
        }
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        world_->SendApplicationPause(true);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        world_->SendApplicationPause(false);
        break;
      // An added event carries a device index in which and a removed event an instance id,
      // matching what the two methods take.
      case SDL_CONTROLLERDEVICEADDED:
        OpenController(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        in.FeedPadButton(PadButtonFromSdl(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
        // The last pad to press or release a button becomes the active one, so Rumble follows the
        // player's hands. Stick movement does not switch pads.
        if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cbutton.which)) pad_ = c;
        break;
      case SDL_CONTROLLERAXISMOTION:
        FeedStick(e.caxis.axis, e.caxis.value);
        break;
      default:
        break;
    }
  }
  UpdateTextInput();
  return keepRunning;
}

// Sleeps for what is left of the frame and returns the real seconds since the previous call. At 60
// fps a frame is about 16.7 ms, so after 10 ms of work it sleeps about 6.7 ms. A target of 0 or
// less means no sleep. The result is not capped, so a long stall comes back in full.
float SdlApp::PaceFrame(int targetFps) {
  Uint64 freq = SDL_GetPerformanceFrequency();
  if (targetFps > 0) {
    double frame = 1.0 / targetFps;
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastTick_) / static_cast<double>(freq);
    // A fine-grained sleep for the rest of the frame; waking a little late costs less than
    // spinning a core for the last sliver.
    if (spent < frame) std::this_thread::sleep_for(std::chrono::duration<double>(frame - spent));
  }
  // Read again after the sleep, so waking late is counted in this step and not lost.
  Uint64 now = SDL_GetPerformanceCounter();
  float dt = static_cast<float>(static_cast<double>(now - lastTick_) / static_cast<double>(freq));
  lastTick_ = now;
  return dt;
}

// Leaves lastTick_ alone, so asking does not change what PaceFrame returns.
double SdlApp::SecondsSinceLastFrame() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - lastTick_) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// True means that it waited, not that something arrived. It returns false at once when events are
// already queued or when less than a millisecond is asked for: 0.0005 s becomes 0 ms. The null
// event passed to SDL leaves what arrives in the queue for PumpEvents.
bool SdlApp::WaitForEvents(double seconds) {
  if (seconds <= 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  int ms = static_cast<int>(seconds * 1000.0);
  if (ms <= 0) return false;
  // Without a display nothing can arrive from outside, and SDL would poll every millisecond
  // waiting for it; a plain sleep does.
  if (config_.headless) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else SDL_WaitEventTimeout(nullptr, ms);
  return true;
}

// Only looks, so PumpEvents still receives the events. Pointer moves, the wheel, text and stick
// motion do not count as presses.
bool SdlApp::HasPendingPress() {
  SDL_PumpEvents();  // what the window system holds, into SDL's queue
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_FINGERDOWN, SDL_FINGERUP,
                      SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
    if (SDL_HasEvent(type)) return true;
  }
  return false;
}

bool SdlApp::SaveScreenshot(const std::string& path) {
  // Draw the world as it stands with the panels of the last GUI pass, read it back, and present
  // it: the file holds what the window shows, overlays included, whichever renderer runs.
  if (world_) frame_.Render(*world_, *device_, text_.get());
  device_->ShowAgain();
  if (imgui_) imgui_->Draw();
  // Must come before Present, as SDL does not promise the back buffer's contents after presenting.
  bool ok = device_->SaveScreenshot(path);
  device_->Present();
  return ok;
}

// Scales render pixels to window units and flips y. With a 540x960 window and a 1080x1920 output,
// screen (540, 1820) becomes window (270, 50). The lower limit of 1 keeps a zero size from
// dividing.
Vector2 SdlApp::ScreenToWindow(Vector2 screen) const {
  int ww = 1, wh = 1, rw = 1, rh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &rw, &rh);
  float sx = static_cast<float>(std::max(1, ww)) / static_cast<float>(std::max(1, rw));
  float sy = static_cast<float>(std::max(1, wh)) / static_cast<float>(std::max(1, rh));
  return {screen.x * sx, (static_cast<float>(rh) - screen.y) * sy};
}

// The inverse of ScreenToWindow: in the same example, window (270, 50) gives y = 1920 - 50 * 2 =
// 1820.
Vector2 SdlApp::WindowToScreen(float x, float y) const {
  int ww = 1, wh = 1, rw = 1, rh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &rw, &rh);
  float sx = static_cast<float>(rw) / static_cast<float>(std::max(1, ww));
  float sy = static_cast<float>(rh) / static_cast<float>(std::max(1, wh));
  return {x * sx, static_cast<float>(rh) - y * sy};
}

// Events hold whole window units, so a position can shift slightly on the round trip: at twice the
// density, x = 541 goes out as 271 and comes back as 542.
void SdlApp::PushPointerMove(Vector2 screen) {
  Vector2 at = ScreenToWindow(screen);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(window_);
  e.motion.x = static_cast<Sint32>(std::lround(at.x));
  e.motion.y = static_cast<Sint32>(std::lround(at.y));
  SDL_PushEvent(&e);
}

// The event carries its own position, so no move is needed first. Its which field stays 0, so
// PumpEvents feeds it as a mouse button and not as a touch.
void SdlApp::PushPointerButton(Vector2 screen, bool down) {
  Vector2 at = ScreenToWindow(screen);
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SDL_GetWindowID(window_);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(std::lround(at.x));
  e.button.y = static_cast<Sint32>(std::lround(at.y));
  SDL_PushEvent(&e);
}

// Keys without an SDL counterpart are dropped silently. This makes key events only; typed
// characters need PushText.
void SdlApp::PushKey(Key key, bool down) {
  SDL_Keycode code = SdlFromKey(key);
  if (code == SDLK_UNKNOWN) return;
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SDL_GetWindowID(window_);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = code;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(code);
  SDL_PushEvent(&e);
}

void SdlApp::ResizeWindow(int width, int height) { SDL_SetWindowSize(window_, width, height); }

// A resize may take effect later than the call that asked for it. This turns true once the window
// has the wanted size and the world has the matching render size, which PumpEvents passes on;
// without a world it stays false.
bool SdlApp::WindowSizeSettled(int width, int height) const {
  int ww = 0, wh = 0, rw = 0, rh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &rw, &rh);
  return ww == width && wh == height && world_ && world_->screenWidth == rw && world_->screenHeight == rh;
}

void SdlApp::PushWheel(Vector2 screen, float notches) {
  // PumpEvents reads no position from a wheel event, so the pointer is moved first, and the queue
  // keeps that order.
  PushPointerMove(screen);
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SDL_GetWindowID(window_);
  e.wheel.y = static_cast<Sint32>(std::lround(notches));
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void SdlApp::PushText(const std::string& utf8) {
  // A text event carries at most 31 bytes; split between whole characters.
  constexpr size_t kMax = sizeof(SDL_TextInputEvent::text) - 1;
  size_t at = 0;
  while (at < utf8.size()) {
    // Steps back while the cut would fall inside a UTF-8 character. Twenty two-byte characters
    // make 40 bytes: the cut at 31 lands on a continuation byte, so 30 bytes go first and 10
    // after.
    size_t n = std::min(kMax, utf8.size() - at);
    while (n > 0 && at + n < utf8.size() && (static_cast<unsigned char>(utf8[at + n]) & 0xC0) == 0x80) --n;
    // A run of nothing but continuation bytes would bring n to 0 and the loop would never advance,
    // so such text is cut at the limit.
    if (n == 0) n = std::min(kMax, utf8.size() - at);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_);
    std::memcpy(e.text.text, utf8.data() + at, n);
    e.text.text[n] = '\0';
    SDL_PushEvent(&e);
    at += n;
  }
}

// Adds a pad inside SDL whose input comes back as ordinary controller events. A second call keeps
// the existing pad.
bool SdlApp::AttachVirtualPad(std::string& error) {
  if (virtualPad_) return true;
  // A scripted pad plays whether or not the window has the focus (headless, it never has).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!InitControllers()) {
    error = std::string("SDL game controllers: ") + SDL_GetError();
    return false;
  }
  SDL_VirtualJoystickDesc desc;
  // Callbacks not set below must be null, or SDL would call through garbage.
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // A controller-type virtual joystick gets SDL's standard mapping: button i is controller button i.
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Korvane virtual pad";
  desc.userdata = this;
  desc.Rumble = &SdlApp::OnVirtualRumble;
  int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    error = std::string("SDL virtual pad: ") + SDL_GetError();
    return false;
  }
  // This handle is for setting the pad's state; PumpEvents opens the same device as a controller
  // when its added event arrives.
  virtualPad_ = SDL_JoystickOpen(index);
  if (!virtualPad_) {
    error = std::string("SDL virtual pad: ") + SDL_GetError();
    // Takes the half-made pad away again, so a later attempt does not leave two.
    SDL_JoystickDetachVirtual(index);
    return false;
  }
  return true;
}

// SDL passes back the userdata pointer as self. Both motors at 0 is a stop, so only calls that
// start a rumble are counted; 0 tells SDL it succeeded.
int SDLCALL SdlApp::OnVirtualRumble(void* self, Uint16 low, Uint16 high) {
  if (low || high) ++static_cast<SdlApp*>(self)->virtualRumbles_;
  return 0;
}

// Sets a state that SDL turns into an event at its next joystick update, so a press and its
// release need an update between them to be seen.
void SdlApp::PushPadButton(PadButton button, bool down) {
  SDL_GameControllerButton b = SdlFromPadButton(button);
  if (!virtualPad_ || b == SDL_CONTROLLER_BUTTON_INVALID) return;
  SDL_JoystickSetVirtualButton(virtualPad_, b, down ? SDL_PRESSED : SDL_RELEASED);
}

// Takes y up, while SDL's axis grows downwards, hence the minus. An x of 0.5 becomes 16384, just
// past the press level in FeedStick; 0.4 becomes 13107 and presses nothing from rest.
void SdlApp::PushPadStick(float x, float y) {
  if (!virtualPad_) return;
  auto axis = [](float v) { return static_cast<Sint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)); };
  SDL_JoystickSetVirtualAxis(virtualPad_, SDL_CONTROLLER_AXIS_LEFTX, axis(x));
  SDL_JoystickSetVirtualAxis(virtualPad_, SDL_CONTROLLER_AXIS_LEFTY, axis(-y));
}

// Drives both motors at the same level, with strength held to 0..1 and a negative time taken as 0.
// Each call replaces the rumble before it, and strength 0 stops it.
void SdlApp::Rumble(float strength, int milliseconds) {
  if (!pad_) return;
  auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
  SDL_GameControllerRumble(pad_, level, level, static_cast<Uint32>(std::max(0, milliseconds)));
}

}  // namespace Engine::Sdl
