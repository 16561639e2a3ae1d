// korvane-cubes in a web page. The page's storage is read first (the player's saves), then the
// deployment settings from the page's own origin; then the game starts and the browser's frame
// callback runs it.

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "web/WebGame.h"

namespace {

Korvane::Web::WebGame* gGame = nullptr;

// clang-format off
EM_JS(void, page_mount_saves, (const char* dir), {
  Module.korvane.saves.mount(UTF8ToString(dir), function (ok) {
    Module.ccall('korvane_saves_ready', null, ['number'], [ok ? 1 : 0]);
  });
});
EM_JS(char*, page_origin, (), {
  var s = window.location.origin;
  var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
// "?scene=Game&seed=7&log=info": the desktop's --scene, --seed and --log-level; anything else
// in the address is ignored.
EM_JS(char*, page_query, (const char* name), {
  var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
  var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});
EM_JS(void, page_failed, (const char* why), {
  Module.korvane.mark('failed');
  console.error('korvane-cubes: ' + UTF8ToString(why));
  if (Module.onGameFailed) Module.onGameFailed(UTF8ToString(why));
});
// clang-format on

bool gRunning = false;

void RunFrame() {
  if (gRunning) gGame->Frame();
}

std::string Take(char* p) {
  std::string out = p ? p : "";
  std::free(p);
  return out;
}

void StartGame(const std::string& settings) {
  Korvane::Web::WebGame::StartOptions options;
  options.settingsJson = settings;
  options.origin = Take(page_origin());
  options.firstScene = Take(page_query("scene"));
  options.logLevel = Take(page_query("log"));
  std::string seedText = Take(page_query("seed"));
  if (!seedText.empty() && seedText.size() <= 9 && seedText.find_first_not_of("0123456789") == std::string::npos)
    options.seed = static_cast<unsigned>(std::stoul(seedText));
  // Only the game's own scenes; the developer's stays with the desktop build.
  if (options.firstScene != "Splash" && options.firstScene != "Game") options.firstScene.clear();
  // The browser's own frame rate (requestAnimationFrame). Set before the window is made, whose
  // renderer sets the loop's timing to the display's.
  emscripten_set_main_loop(RunFrame, 0, 0);
  gGame = new Korvane::Web::WebGame();  // lives as long as the page
  std::string error;
  if (!gGame->Start(options, error)) {
    emscripten_cancel_main_loop();
    page_failed(error.c_str());
    return;
  }
  gRunning = true;
}

void OnSettings(emscripten_fetch_t* f) {
  std::string text;
  if (f->status == 200) {
    text.assign(f->data, static_cast<size_t>(f->numBytes));
  } else {
    // A page served without a payment server still plays; the shop says purchases are off.
    std::fprintf(stderr, "[--:--:--.---] [warning] Payments: no settings at %s (HTTP %d); purchases are off\n",
                 Korvane::Web::kSettingsUrl, f->status);
  }
  emscripten_fetch_close(f);
  StartGame(text);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void korvane_saves_ready(int ok) {
  if (!ok)
    std::fprintf(stderr,
                 "[--:--:--.---] [error] Prefs: the browser's storage cannot be opened; progress will not "
                 "be kept after this page closes\n");
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = OnSettings;
  attr.onerror = OnSettings;
  attr.timeoutMSecs = 15000;
  emscripten_fetch(&attr, Korvane::Web::kSettingsUrl);
}

int main() {
  page_mount_saves(Korvane::Web::kDataDir);
  return 0;  // the runtime stays: the page's callbacks go on
}
