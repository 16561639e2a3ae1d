/*
 * Turns a script's text into checked steps and plays them one by one against the running world.
 * ParseScript does all the checking of form, so Execute can rely on a known verb and on numbers
 * within range. Steps queue input through the app and then run frames; Frame is where that input
 * is pumped and the world ticks, so input without a later frame has no effect yet. A failed step
 * leaves its reason in message_, while a refused frame sets interrupted_, and the steps use the
 * two to tell the cases apart.
 */
#include "script/ScriptRunner.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/Clipboard.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/sdl/SdlApp.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "pay/WebViewCanvas.h"
#include "script/ObjectDump.h"

namespace Korvane::App {

namespace {

// Gives an empty string when there is nothing but blanks. '\r' counts as blank, so a script with
// Windows line ends parses the same.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// A '#' at the start or after white space begins a comment; inside a word it is text.
std::string StripComment(const std::string& line) {
  // "tap a#b # note" becomes "tap a#b ". Quotes mean nothing here, so a text argument cannot hold
  // a '#' after a blank.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  return line;
}

// Splits off the first word.
std::pair<std::string, std::string> Head(const std::string& s) {
  // Expects trimmed input: a leading blank would give an empty first word. Blanks between the word
  // and the remainder are dropped, those inside the remainder stay.
  size_t sp = s.find_first_of(" \t");
  if (sp == std::string::npos) return {s, {}};
  return {s.substr(0, sp), Trim(s.substr(sp))};
}

// The whole string must be a finite number: "1.5s", "inf" and "1e999" are refused. The out value
// may be written even when the result is false.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// Digits alone, so no sign, point or exponent. At most nine of them, so the largest value,
// 999999999, still fits the int that Execute casts some counts to.
bool ParseCount(const std::string& s, double& out) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 9) return false;
  out = std::stod(s);
  return true;
}

// "LeftControl+V": the keys of a chord, in order; empty when any name is unknown.
std::vector<Engine::Key> KeyChord(const std::string& text) {
  std::vector<Engine::Key> keys;
  size_t from = 0;
  // With <= rather than <, a trailing '+' still yields one more, empty name that has to pass the
  // lookup, instead of being dropped unnoticed.
  while (from <= text.size()) {
    size_t plus = text.find('+', from);
    std::string name = text.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
    Engine::Key k = Engine::KeyFromName(name);
    if (k == Engine::Key::None) return {};
    keys.push_back(k);
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  return keys;
}

// The stick pushed to one side for a `pad` step: StickLeft, StickRight, StickUp, StickDown.
std::optional<Engine::Vector2> StickDirection(const std::string& name) {
  if (name == "StickLeft") return Engine::Vector2{-1, 0};
  if (name == "StickRight") return Engine::Vector2{1, 0};
  if (name == "StickUp") return Engine::Vector2{0, 1};
  if (name == "StickDown") return Engine::Vector2{0, -1};
  return std::nullopt;
}

// The characters of a text, each whole (UTF-8).
std::vector<std::string> Characters(const std::string& text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    // Starts at one byte and takes in the continuation bytes (10xxxxxx) that follow, so "é" is one
    // piece of two bytes. Even a stray continuation byte moves the loop forward.
    size_t n = 1;
    while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// Files a script writes stay under its output folder: a relative path, no way up.
bool SafeOutputName(const std::string& s) {
  // Compares whole path parts, so "a..b.png" passes while "a/../b.png" is refused, although it
  // would end up inside the folder.
  std::filesystem::path p(s);
  if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

// A missing key reads as "<absent>", which lets a script expect that a preference is not set.
std::string PrefText(Engine::World& w, const std::string& key) {
  const Engine::PrefsStore::Value* v = w.prefs().Find(key);
  if (!v) return "<absent>";
  if (auto* i = std::get_if<int>(v)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(v)) return fmt::format("{}", *f);
  return std::get<std::string>(*v);
}

// Whether a player can see the object: active, and neither faded out by a canvas group nor
// drawn fully transparent.
bool IsShown(Engine::GameObject& obj) {
  if (!obj.activeInHierarchy()) return false;
  // Climbs from the object to the root. A group that ignores its parents ends the climb, but only
  // after the other groups on the same object have been looked at; disabled groups count for
  // nothing.
  bool stop = false;
  for (Engine::Transform* t = &obj.transform(); t && !stop; t = t->parent()) {
    for (auto* g : t->gameObject().GetComponents<Engine::CanvasGroup>()) {
      if (!g->enabled) continue;
      if (g->alpha <= 0.001f) return false;
      stop = stop || g->ignoreParentGroups;
    }
  }
  // The sprite's own state decides when there is a sprite renderer. The small threshold lets a
  // fade that stops just above zero count as hidden.
  if (auto* sr = obj.GetComponent<Engine::SpriteRenderer>()) return sr->enabled && sr->color.a > 0.001f;
  return true;
}

// The longest a step waits for something outside the game (a server, the web view), in real time.
constexpr double kOutsideWaitSeconds = 30;

// Runs frames until `done` holds, sleeping a little between them so that answers from other
// threads and processes can come; false when it did not hold in time or a frame was refused.
bool FramesUntil(const std::function<bool()>& frame, const std::function<bool()>& done) {
  // A steady clock, so that setting the system time during a wait neither cuts it short nor
  // stretches it.
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kOutsideWaitSeconds);
  // The condition is tested before any frame runs, so a wait for something already true costs no
  // game time. The result does not say why a wait failed; callers look at interrupted_ for that.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until || !frame()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

// Stops at the first bad line. Steps after a quit are never run but must still be well formed.
ParsedScript ParseScript(const std::string& text, const std::string& fileName) {
  ParsedScript out;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  // Drops the steps read so far, so a malformed script never comes back half usable. lineNo is
  // captured by reference and thus names the line being read; blank and comment lines are counted
  // too.
  auto bad = [&](const std::string& what) {
    out.error = fmt::format("{0}:{1}: {2}", fileName, lineNo, what);
    out.steps.clear();
    return out;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = Trim(StripComment(raw));
    if (line.empty()) continue;
    auto [verb, tail] = Head(line);
    ScriptStep s;
    s.line = lineNo;
    s.verb = verb;
    // Splits every step as if it had a first argument. Verbs that take free text put the whole
    // tail back into rest below: for "clipboard two words" arg is "two" and rest is "two words".
    auto [arg, rest] = Head(tail);
    s.arg = arg;
    s.rest = rest;
    if (verb == "wait") {
      if (!rest.empty() || !ParseNumber(arg, s.number) || s.number < 0 || s.number > kMaxWaitSeconds)
        return bad(fmt::format("wait needs seconds from 0 to {0}", kMaxWaitSeconds));
    } else if (verb == "frames") {
      if (!rest.empty() || !ParseCount(arg, s.number) || s.number > kMaxFrames)
        return bad(fmt::format("frames needs a whole number of frames up to {0}", kMaxFrames));
    } else if (verb == "tap") {
      if (arg.empty() || !rest.empty()) return bad("tap needs one object name or path");
    } else if (verb == "press") {
      // The name ends at the first blank and what follows must be the number: "press Menu/Play
      // 1.5" holds Menu/Play for 1.5 seconds.
      if (arg.empty() || !ParseNumber(rest, s.number) || s.number <= 0 || s.number > kMaxWaitSeconds)
        return bad(fmt::format("press needs an object name or path and seconds above 0, up to {0}", kMaxWaitSeconds));
    } else if (verb == "tap-at") {
      if (!ParseNumber(arg, s.number) || !ParseNumber(rest, s.number2) || s.number < 0 || s.number2 < 0 ||
          s.number > 100000 || s.number2 > 100000)
        return bad("tap-at needs a window point: x and y from the top-left corner, in window units");
    } else if (verb == "tap-tube") {
      if (!rest.empty() || !ParseCount(arg, s.number)) return bad("tap-tube needs a tube index");
    } else if (verb == "window") {
      if (!ParseCount(arg, s.number) || !ParseCount(rest, s.number2) || s.number < 100 || s.number2 < 100 ||
          s.number > 8192 || s.number2 > 8192)
        return bad("window needs a width and a height, 100 to 8192 window units each");
    } else if (verb == "key") {
      // The chord is parsed here just to refuse unknown names before anything runs; Execute parses
      // it again from arg.
      if (!rest.empty() || KeyChord(arg).empty())
        return bad("key needs a key name or keys joined by '+' (LeftControl+V), not '" + arg + "'");
    } else if (verb == "clipboard") {
      s.rest = tail;
      if (tail.empty()) return bad("clipboard needs the text to put there");
    } else if (verb == "scroll") {
      // ParseNumber rather than ParseCount, because notches may be negative. "-3" and "-3.0" pass,
      // "2.5" does not.
      if (arg.empty() || !ParseNumber(rest, s.number) || std::fabs(s.number) > 1000 || s.number != std::trunc(s.number))
        return bad("scroll needs an object name or path and whole wheel notches (negative: down)");
    } else if (verb == "type" || verb == "type-fast") {
      if (arg.empty() || rest.empty()) return bad(verb + " needs an input field path and the text");
    } else if (verb == "pad") {
      // Stick directions are names of this driver's own, not pad buttons, so an argument is bad
      // only when both lookups miss.
      if (!rest.empty() || (Engine::PadButtonFromName(arg) == Engine::PadButton::None && !StickDirection(arg)))
        return bad("pad needs a controller button (A, B, X, Y, Start, Back, DpadUp, DpadDown, DpadLeft, DpadRight, "
                   "LeftShoulder, RightShoulder, LeftStick, RightStick, Guide) or StickLeft, StickRight, StickUp, "
                   "StickDown, not '" +
                   arg + "'");
    } else if (verb == "screenshot" || verb == "dump") {
      if (arg.empty() || !rest.empty()) return bad(verb + " needs one file name");
      if (!SafeOutputName(arg))
        return bad(verb + " writes under the screenshot folder only: a relative path without '..', not '" + arg + "'");
    } else if (verb == "expect-log" || verb == "expect-no-log") {
      s.rest = tail;
      if (tail.empty()) return bad(verb + " needs the text to look for");
    } else if (verb == "expect-visible" || verb == "expect-hidden") {
      if (arg.empty() || !rest.empty()) return bad(verb + " needs one object name or path");
    } else if (verb == "expect-text" || verb == "expect-text-has") {
      // The text may be empty: "expect-text Label" then asks that the label show nothing.
      if (arg.empty()) return bad(verb + " needs a path and the text");
    } else if (verb == "expect-pref") {
      if (arg.empty() || rest.empty()) return bad("expect-pref needs a key and a value");
    } else if (verb == "webview" || verb == "wait-log") {
      s.rest = tail;
      if (tail.empty())
        return bad(verb == "webview" ? "webview needs the script to run in the checkout's page"
                                     : "wait-log needs the text to wait for");
    } else if (verb == "quit") {
      if (!tail.empty()) return bad("quit takes nothing");
    } else {
      // Unknown verbs end here, which is why Execute's chain has no final else. A new verb needs a
      // branch in both places.
      return bad("unknown step '" + verb + "'");
    }
    out.steps.push_back(std::move(s));
  }
  return out;
}

// A script that cannot be read gives the same status as a malformed one. Binary mode hands the
// bytes over unchanged.
int ScriptRunner::RunFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    message_ = path + ": cannot read the script";
    return kMalformed;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return Run(ss.str(), path);
}

// Clears what an earlier run left behind first. A stale message_ would make Execute take a tap
// that worked for a failed one.
int ScriptRunner::Run(const std::string& text, const std::string& fileName) {
  file_ = fileName;
  message_.clear();
  quit_ = false;
  interrupted_ = false;
  // With no folder set, "scripts/a.txt" writes into "scripts". A bare "a.txt" gives an empty
  // folder, so output names are relative to the working directory.
  outputDir_ = !screenshotDir.empty() ? screenshotDir : std::filesystem::path(fileName).parent_path().string();
  ParsedScript p = ParseScript(text, fileName);
  if (!p.ok()) {
    message_ = p.error;
    return kMalformed;
  }
  for (const ScriptStep& s : p.steps) {
    if (!Execute(s)) return kFailed;
    if (quit_) break;
  }
  return kPassed;
}

// Returns false in every case, so that a step can report and leave in one statement. A non-empty
// message_ is the mark that the step's own reason is known.
bool ScriptRunner::Fail(const ScriptStep& s, const std::string& what) {
  message_ = fmt::format("{0}:{1}: {2} failed: {3}", file_, s.line, s.verb, what);
  return false;
}

// Events are pumped before the tick, so input a step has queued reaches the game in this same
// frame. The tick takes the fixed dt_, not measured time. Once interrupted, it refuses all further
// frames until the next Run.
bool ScriptRunner::Frame() {
  if (interrupted_) return false;
  if (!app_.PumpEvents()) {
    interrupted_ = true;
    return false;
  }
  world_.Tick(dt_);
  return true;
}

bool ScriptRunner::Frames(long n) {
  // Zero or a negative count runs nothing and succeeds; Tap relies on this for very short holds.
  for (long i = 0; i < n; ++i)
    if (!Frame()) return false;
  return true;
}

// UI objects are hit at the centre of their rectangle, others through the worldPoint callback.
// Empty when that callback is unset or finds no point.
std::optional<Engine::Vector2> ScriptRunner::ScreenPointOf(Engine::GameObject& obj) {
  if (auto* rt = dynamic_cast<Engine::RectTransform*>(&obj.transform())) return rt->ScreenRect().center();
  if (worldPoint) return worldPoint(obj);
  return std::nullopt;
}

// The pointer jumps there and the button goes down and, unless held, up again, all before the
// next frame: the quickest click a real mouse makes, and the hardest for the game to route.
bool ScriptRunner::Tap(const ScriptStep&, Engine::Vector2 at, double holdSeconds) {
  app_.PushPointerMove(at);
  app_.PushPointerButton(at, true);
  if (holdSeconds > 0) {
    if (!Frame()) return false;
    // One frame with the button down has already run, hence the minus one: 0.5 seconds at a step
    // of 0.02 is 25 frames, 1 + 24. A hold shorter than half a step still gets that first frame.
    if (!Frames(std::lround(holdSeconds / dt_) - 1)) return false;
  }
  app_.PushPointerButton(at, false);
  return Frame();
}

// False has two meanings: with message_ set, there was no point to tap; with message_ empty, the
// run was interrupted during the tap. Callers check message_ to tell which.
bool ScriptRunner::TapObject(const ScriptStep& s, Engine::GameObject& obj, double holdSeconds) {
  auto at = ScreenPointOf(obj);
  if (!at) return Fail(s, "'" + s.arg + "' has no screen rectangle or collider to tap");
  return Tap(s, *at, holdSeconds);
}

bool ScriptRunner::OutputPath(const ScriptStep& s, std::string& path) {
  // Joining keeps the output folder in front only because the parser refused absolute names; an
  // absolute right-hand side would replace it.
  std::filesystem::path p = std::filesystem::path(outputDir_) / s.arg;
  std::error_code ec;
  // An error here is not reported by itself: if the folder is missing, writing the file fails and
  // the step says so.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  path = p.string();
  return true;
}

// A step fails in two ways. An unmet expectation returns through Fail at once, with its own
// reason; a refused frame clears ran and falls through to the shared message at the end.
bool ScriptRunner::Execute(const ScriptStep& s) {
  const std::string& v = s.verb;
  bool ran = true;
  if (v == "wait") {
    // Game time is turned into frames: one second at a step of 0.02 is 50 frames, however long
    // they really take.
    ran = Frames(std::lround(s.number / dt_));
  } else if (v == "frames") {
    ran = Frames(static_cast<long>(s.number));
  } else if (v == "tap" || v == "press") {
    Engine::GameObject* obj = world_.Find(s.arg);
    if (!obj) return Fail(s, "no active object '" + s.arg + "'");
    if (!TapObject(s, *obj, v == "press" ? s.number : 0)) ran = false;
    // Leaves before the shared message at the end would overwrite the reason TapObject gave.
    if (!message_.empty()) return false;
  } else if (v == "tap-at") {
    ran = Tap(s, app_.WindowToScreen(static_cast<float>(s.number), static_cast<float>(s.number2)), 0);
  } else if (v == "tap-tube") {
    // An unset callback is treated like an index without a tube.
    Engine::GameObject* tube = tubeAt ? tubeAt(static_cast<int>(s.number)) : nullptr;
    if (!tube) return Fail(s, "no tube at index " + s.arg);
    if (!TapObject(s, *tube, 0)) ran = false;
    if (!message_.empty()) return false;
  } else if (v == "window") {
    // As a player drags the window's corner: the window system resizes it, the game follows.
    int width = static_cast<int>(s.number), height = static_cast<int>(s.number2);
    app_.ResizeWindow(width, height);
    // The resize is finished outside the game, so frames keep running until the app reports the
    // asked size.
    if (!FramesUntil([this] { return Frame(); }, [&] { return app_.WindowSizeSettled(width, height); }))
      return Fail(s, interrupted_ ? "the run was interrupted" : fmt::format("the window did not become {0}x{1}", width, height));
    // One more frame after the size has settled, so the step does not end before the game has
    // ticked at that size.
    ran = Frame();
  } else if (v == "key") {
    // The keys of a chord go down in order and come up in reverse, as fingers do.
    std::vector<Engine::Key> keys = KeyChord(s.arg);
    for (Engine::Key k : keys) app_.PushKey(k, true);
    // Press and release get a frame each. Without the one between them, the game would receive
    // both in the same frame.
    ran = Frame();
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) app_.PushKey(*it, false);
    ran = ran && Frame();
  } else if (v == "clipboard") {
    // As if copied in another program: the desktop's clipboard, not the game's.
    Engine::Clipboard::SetText(s.rest);
  } else if (v == "scroll") {
    Engine::GameObject* obj = world_.Find(s.arg);
    if (!obj) return Fail(s, "no active object '" + s.arg + "'");
    auto at = ScreenPointOf(*obj);
    if (!at) return Fail(s, "'" + s.arg + "' has no screen rectangle or collider to scroll over");
    app_.PushWheel(*at, static_cast<float>(s.number));
    ran = Frame();
  } else if (v == "type" || v == "type-fast") {
    Engine::GameObject* obj = world_.Find(s.arg);
    Engine::InputField* field = obj ? obj->GetComponent<Engine::InputField>() : nullptr;
    if (!field) return Fail(s, "no input field at '" + s.arg + "'");
    // Focus it as a player would, by tapping it; then the keyboard's text arrives.
    if (!field->isFocused()) {
      if (!TapObject(s, *obj, 0)) {
        if (!message_.empty()) return false;
        ran = false;
      }
    }
    // Text goes to whatever has the focus, so typing on without it would test the wrong thing.
    if (ran && !field->isFocused()) return Fail(s, "the input field '" + s.arg + "' does not take focus");
    // A key a frame, as a person types; type-fast puts them all into one frame, as a typist
    // quicker than the frame rate does.
    for (const std::string& ch : Characters(s.rest)) {
      // Once a frame was refused, no more text is queued.
      if (!ran) break;
      app_.PushText(ch);
      if (v == "type") ran = Frame();
    }
    if (ran && v == "type-fast") ran = Frame();
  } else if (v == "pad") {
    std::string error;
    // The pad is plugged in by the first pad step that finds none and is reused by later ones. The
    // frame after attaching comes before the press, so the game knows the pad by then.
    if (!app_.hasVirtualPad()) {
      if (!app_.AttachVirtualPad(error)) return Fail(s, error);
      ran = Frame();  // SDL tells that the pad was plugged in
    }
    // Pressed for one frame and let go, or the stick pushed to its edge and back.
    if (auto stick = StickDirection(s.arg)) {
      app_.PushPadStick(stick->x, stick->y);
      ran = ran && Frame();
      app_.PushPadStick(0, 0);
    } else {
      Engine::PadButton b = Engine::PadButtonFromName(s.arg);
      app_.PushPadButton(b, true);
      ran = ran && Frame();
      app_.PushPadButton(b, false);
    }
    ran = ran && Frame();
  } else if (v == "screenshot") {
    std::string path;
    OutputPath(s, path);
    if (!app_.SaveScreenshot(path)) return Fail(s, "could not write " + path);
  } else if (v == "expect-log") {
    // Looks at the log as it stands and runs no frames; wait-log is the step that waits.
    if (!Engine::Debug::HistoryContains(s.rest)) return Fail(s, "no log line contains '" + s.rest + "'");
  } else if (v == "expect-no-log") {
    for (const auto& line : Engine::Debug::History())
      if (line.text.find(s.rest) != std::string::npos) return Fail(s, "a log line contains it: '" + line.text + "'");
  } else if (v == "expect-visible" || v == "expect-hidden") {
    // Searches inactive objects too, since being inactive is one way to be hidden. A name that
    // matches nothing fails both steps, so a misspelt expect-hidden cannot pass.
    Engine::GameObject* obj = world_.FindIncludingInactive(s.arg);
    if (!obj) return Fail(s, "no object '" + s.arg + "'");
    bool shown = IsShown(*obj);
    if (shown != (v == "expect-visible")) return Fail(s, "'" + s.arg + "' is " + (shown ? "shown" : "not shown"));
  } else if (v == "expect-text" || v == "expect-text-has") {
    Engine::GameObject* obj = world_.Find(s.arg);
    if (!obj) return Fail(s, "no active object '" + s.arg + "'");
    Engine::Text* t = obj->GetComponent<Engine::Text>();
    // The object's own text comes first, then one among its children, so a button's path can stand
    // for its label.
    if (!t) t = obj->GetComponentInChildren<Engine::Text>();
    if (!t) return Fail(s, "'" + s.arg + "' has no Text");
    if (v == "expect-text" && t->text != s.rest)
      return Fail(s, "'" + s.arg + "' shows '" + t->text + "', not '" + s.rest + "'");
    if (v == "expect-text-has" && t->text.find(s.rest) == std::string::npos)
      return Fail(s, "'" + s.arg + "' shows '" + t->text + "', without '" + s.rest + "'");
  } else if (v == "expect-pref") {
    std::string have = PrefText(world_, s.arg);
    double a = 0, b = 0;
    // Equal as text or equal as numbers: a stored 0.5 matches "0.50", while words and "<absent>"
    // have to match exactly.
    bool same = have == s.rest || (ParseNumber(have, a) && ParseNumber(s.rest, b) && a == b);
    if (!same) return Fail(s, "pref '" + s.arg + "' is " + have + ", not " + s.rest);
  } else if (v == "dump") {
    std::string path;
    OutputPath(s, path);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << DumpObjects(world_);
    // A stream that could not be opened stays failed through the write, so this check catches that
    // case as well.
    if (!f) return Fail(s, "could not write " + path);
  } else if (v == "wait-log") {
    // A line logged before this step counts too, and the wait then ends at once.
    if (!FramesUntil([this] { return Frame(); }, [&] { return Engine::Debug::HistoryContains(s.rest); }))
      return interrupted_ ? Fail(s, "the run was interrupted") : Fail(s, "no log line came with '" + s.rest + "'");
  } else if (v == "webview") {
    // The checkout's page, once it has loaded, runs the script as if typed into its console.
    auto shown = [] {
      // Instance is read anew at each check, so a canvas that appears while the frames run is
      // noticed. A non-empty finished URL is what counts as loaded.
      auto c = NetWorkPayC::WebViewCanvas::Instance;
      return c && c->webView && !c->currPageFinishedUrl.empty();
    };
    if (!FramesUntil([this] { return Frame(); }, shown))
      return Fail(s, interrupted_ ? "the run was interrupted" : "no checkout page was shown in the web view");
    // Shared: an answer that comes after this step gave up must still have somewhere to go.
    auto result = std::make_shared<std::optional<Platform::WebViewResult>>();
    NetWorkPayC::WebViewCanvas::Instance->webView->EvaluateJavaScript(
        s.rest, [result](const Platform::WebViewResult& r) { *result = r; });
    // The game keeps ticking while the page works; the callback fills the shared result, which
    // ends the wait.
    if (!FramesUntil([this] { return Frame(); }, [&] { return result->has_value(); }))
      return Fail(s, interrupted_ ? "the run was interrupted" : "the page did not answer");
    if (!(*result)->Succeeded()) return Fail(s, "the page's script failed: " + (*result)->data);
  } else if (v == "quit") {
    // Only sets the flag. Run sees it after this step and returns kPassed without running the
    // rest.
    quit_ = true;
  }
  // Each failure with a reason of its own has returned by now, so a false ran can only mean a
  // refused frame.
  if (!ran) return Fail(s, "the run was interrupted (window closed, SIGINT or SIGTERM)");
  return true;
}

}  // namespace Korvane::App
