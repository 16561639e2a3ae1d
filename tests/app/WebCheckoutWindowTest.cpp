// The checkout's page inside the running game's window: korvane-cubes in an X window on a private
// Xvfb server (under a small window manager when one is installed), the sandbox's page open in the
// web view. From outside, as a window manager or the player would, the test moves and resizes the
// game's window and checks that the page stays a frameless child of it over the panel's page area.

#ifdef KORVANE_TEST_X11

#include <gtest/gtest.h>

#include <regex>

#include "app/GameRun.h"
#include "platform/WebViewTestSupport.h"
#include "sandbox/SandboxFixture.h"

// Last: Xlib's macros would otherwise meet the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace KorvaneTest;
using namespace std::chrono_literals;

namespace {

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Box&) const = default;
};

// The dump rounds its numbers, so a pixel either way is the same place.
bool Near(const Box& a, const Box& b) {
  return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1 && std::abs(a.width - b.width) <= 1 &&
         std::abs(a.height - b.height) <= 1;
}

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << b.x << "," << b.y << " " << b.width << "x" << b.height;
}

// The page area as the game's dump has it (bottom-left origin) in the window's top-left pixels.
std::optional<Box> PageArea(const std::string& dump, int windowHeight) {
  std::smatch m;
  static const std::regex line(R"(MobilePlatform/WebRect\b[^\n]*rect=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  if (!std::regex_search(dump, m, line)) return std::nullopt;
  float x = std::stof(m[1]), y = std::stof(m[2]), w = std::stof(m[3]), h = std::stof(m[4]);
  return Box{static_cast<int>(x), static_cast<int>(static_cast<float>(windowHeight) - (y + h)), static_cast<int>(w),
             static_cast<int>(h)};
}

class X {
 public:
  // Windows come and go while we look (WebKit's, GTK's): a vanished one is no error here.
  X() : dpy_(XOpenDisplay(nullptr)) {
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~X() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  Display* dpy() const { return dpy_; }
  // The viewable window that a process put its id on, searched from `under` down.
  Window OfProcess(Window under, long pid, const char* name = nullptr) {
    Atom pidAtom = XInternAtom(dpy_, "_NET_WM_PID", True);
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (pidAtom == None || !XQueryTree(dpy_, under, &root, &parent, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      XWindowAttributes a;
      bool mine = XGetWindowProperty(dpy_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                     &after, &data) == Success &&
                  data && items == 1 && (pid == 0 || *reinterpret_cast<long*>(data) == pid);
      if (data) XFree(data);
      if (mine && name) {
        char* n = nullptr;
        mine = XFetchName(dpy_, children[i], &n) && n && std::string(n) == name;
        if (n) XFree(n);
      }
      if (mine && XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) found = children[i];
      if (!found) found = OfProcess(children[i], pid, name);
    }
    if (children) XFree(children);
    return found;
  }
  Box Inside(Window w) {
    XWindowAttributes a{};
    XGetWindowAttributes(dpy_, w, &a);
    return {a.x, a.y, a.width, a.height};
  }
  Box OnScreen(Window w) {
    Box b = Inside(w);
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &b.x, &b.y, &child);
    return b;
  }
  Window Parent(Window w) {
    Window root, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy_, w, &root, &parent, &children, &count) && children) XFree(children);
    return parent;
  }

 private:
  Display* dpy_;
};

bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return done();
}

TEST(WebCheckoutWindow, ThePageSitsInsideTheGameWindowOverThePageAreaWhenItMovesAndResizes) {
  KORVANE_REQUIRE_WEBVIEW_HELPER();
  XvfbDisplay display;
  ASSERT_TRUE(display.ok()) << display.error();
  Platform::ChildProcess wm;
  std::string error;
  if (std::string evilwm = FindOnPath("evilwm"); !evilwm.empty()) {
    ASSERT_TRUE(wm.Start({evilwm}, error, true)) << error;
    std::this_thread::sleep_for(300ms);
  }
  RunningSandbox sandbox;
  ASSERT_TRUE(sandbox.started) << sandbox.error;
  fs::path dir = fs::temp_directory_path() / ("korvane_checkout_window_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  std::string settings = (dir / "settings.json").string();
  ASSERT_TRUE(Korvane::Sandbox::SandboxServer::WriteSettingsFile(
      settings, sandbox.server->DeploymentSettings(true, false), error))
      << error;
  std::ofstream(dir / "run.script") << "wait 3.8\n"
                                       "tap GameCanvas/HomeView/shopButton\n"
                                       "wait 0.5\n"
                                       "tap GameCanvas/ShopView/card/packs/buyBtn1\n"
                                       "wait 0.5\n"
                                       "tap paypal\n"
                                       "webview 1\n"
                                       "dump first.txt\n"
                                       "wait-log the page area is now\n"
                                       "dump second.txt\n"
                                       "webview document.getElementById('pay').click()\n"
                                       "wait-log GameManager OnChargeSuceess index = 1\n"
                                       "quit\n";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Platform::ChildProcess game;
  ASSERT_TRUE(game.Start(
      {std::string(KORVANE_BINARY_DIR) + "/korvane-cubes", "--data-dir", (dir / "data").string(), "--screenshot-dir",
       (dir / "shots").string(), "--resources", std::string(KORVANE_SOURCE_DIR) + "/resources", "--seed", "7",
       "--settings", settings, "--script", (dir / "run.script").string()},
      error, true))
      << error;
  std::string out;
  auto dumped = [&](const char* name) {
    return Until(
        [&] {
          game.Read(out);
          return fs::exists(dir / "shots" / name) && fs::file_size(dir / "shots" / name) > 0;
        },
        60s);
  };

  X x;
  ASSERT_TRUE(x.dpy());
  ASSERT_TRUE(dumped("first.txt")) << out;
  Window gameWindow = x.OfProcess(DefaultRootWindow(x.dpy()), game.pid());
  ASSERT_NE(gameWindow, 0u);
  Box gameBox = x.Inside(gameWindow);
  std::optional<Box> area = PageArea(ReadFile(dir / "shots" / "first.txt"), gameBox.height);
  ASSERT_TRUE(area) << "no page area in the dump";
  Window page = 0;
  ASSERT_TRUE(Until(
      [&] {
        page = x.OfProcess(gameWindow, 0, "Checkout");
        return page && Near(x.Inside(page), *area);
      },
      10s))
      << "the page is a child of the game's window, over " << *area << (page ? " not " : "") << x.Inside(page);
  EXPECT_EQ(x.Parent(page), gameWindow) << "no frame of its own";

  // Moved as a window manager would: the page goes along, and stays over the page area.
  Box before = x.OnScreen(gameWindow);
  XMoveWindow(x.dpy(), gameWindow, before.x + 60, before.y + 10);
  XSync(x.dpy(), False);
  ASSERT_TRUE(Until([&] { return x.OnScreen(gameWindow).x != before.x; }, 5s));
  Box moved = x.OnScreen(gameWindow), pageMoved = x.OnScreen(page);
  EXPECT_TRUE(Near({pageMoved.x - moved.x, pageMoved.y - moved.y, pageMoved.width, pageMoved.height}, *area))
      << pageMoved << " in " << moved;
  EXPECT_TRUE(Near(x.Inside(page), *area));

  // Resized: the panel lays out again and the page follows its new page area (watched until the
  // script, having dumped it, pays and the page goes).
  XResizeWindow(x.dpy(), gameWindow, 720, 1000);
  XSync(x.dpy(), False);
  Box lastSeen = *area;
  ASSERT_TRUE(Until(
      [&] {
        Box now = x.Inside(page);
        if (now.width > 0) lastSeen = now;
        return fs::exists(dir / "shots" / "second.txt") && now.width == 0;
      },
      60s));
  std::optional<Box> resized = PageArea(ReadFile(dir / "shots" / "second.txt"), x.Inside(gameWindow).height);
  ASSERT_TRUE(resized);
  EXPECT_FALSE(Near(*resized, *area));
  EXPECT_TRUE(Near(lastSeen, *resized)) << lastSeen << " not " << *resized;

  // The purchase went through as ever: the script's last steps waited for the credited pack.
  EXPECT_TRUE(Until([&] { return game.Exited(); }, 60s));
  EXPECT_NE(ReadFile(dir / "data" / "prefs.json").find("1500"), std::string::npos)
      << ReadFile(dir / "data" / "prefs.json");
  game.End(1000ms);
  wm.End(500ms);
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace

#endif
