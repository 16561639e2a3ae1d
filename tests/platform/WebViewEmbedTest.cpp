// The real web view inside the game's window: a plain X window plays the game's, on a private X
// server (with a small window manager too, when one is installed), and the checkout's window
// must be a frameless child of it over the page area, show nothing until its page has painted,
// move with it, follow new page areas, and take clicks and typing from outside (xdotool).

#ifdef KORVANE_TEST_X11

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/LoopbackServer.h"
#include "platform/WebViewTestSupport.h"
#include "platform/webview/HelperWebView.h"

// Last: Xlib's macros (None, Bool) would otherwise meet the names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using Platform::HelperWebView;
using Platform::WebViewRect;

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;  // in the parent
  int rootX = 0, rootY = 0;                 // on the screen
  Window parent = 0;
};

class Screen {
 public:
  Screen() : dpy_(XOpenDisplay(nullptr)) {}
  ~Screen() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  Display* dpy() const { return dpy_; }

  // A window like the game's: a top-level one with a plain background.
  Window MakeGameWindow(int x, int y, int width, int height, unsigned long background) {
    Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), x, y, width, height, 0, 0, background);
    XStoreName(dpy_, w, "game");
    XMapWindow(dpy_, w);
    XSync(dpy_, False);
    return w;
  }
  bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
  }
  Geometry Of(Window w) {
    Geometry g;
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy_, w, &a)) return g;
    g = {a.x, a.y, a.width, a.height};
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &g.rootX, &g.rootY, &child);
    Window root, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy_, w, &root, &g.parent, &children, &count) && children) XFree(children);
    return g;
  }
  // The direct child of `parent` that the process `pid` made.
  Window ChildOf(Window parent, long pid) {
    Atom pidAtom = XInternAtom(dpy_, "_NET_WM_PID", True);
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (pidAtom == None || !XQueryTree(dpy_, parent, &root, &up, &children, &count)) return 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(dpy_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1 && *reinterpret_cast<long*>(data) == pid)
        found = children[i];
      if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
  }
  // The colour on the screen at a point, as 0xRRGGBB.
  unsigned long PixelAt(int x, int y) {
    XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0;
    unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
  }

 private:
  Display* dpy_;
};

struct EmbedCase {
  const char* name;
  bool windowManager;
};

void PrintTo(const EmbedCase& c, std::ostream* os) { *os << c.name; }

class EmbeddedWebView : public ::testing::TestWithParam<EmbedCase> {
 protected:
  void SetUp() override {
    KORVANE_REQUIRE_WEBVIEW_HELPER();
    ASSERT_TRUE(display_.ok()) << display_.error();
    if (GetParam().windowManager) {
      std::string wm = KorvaneTest::FindOnPath("evilwm");
      if (wm.empty()) GTEST_SKIP() << "evilwm is not installed (scripts/setup.sh installs it)";
      std::string error;
      ASSERT_TRUE(wm_.Start({wm}, error, true)) << error;
      std::this_thread::sleep_for(300ms);  // it takes the screen before the game's window comes
    }
    if (KorvaneTest::FindOnPath("xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_TRUE(screen_.dpy());
    server_.http().Get("/embedded", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<html><body style=\"margin:0;background:#204060\">"
          "<input id=\"field\" style=\"margin:40px;width:220px;height:40px;font-size:24px\">"
          "</body></html>",
          "text/html");
    });
    ASSERT_TRUE(server_.Start());
    game_ = screen_.MakeGameWindow(100, 40, 540, 960, 0xFF00FF);
    ASSERT_TRUE(Until([&] { return screen_.Viewable(game_); }));
    previous_ = Platform::WebViewService::SetPlacement([this](const WebViewRect& r) -> Platform::WebViewPlace {
      return {r, static_cast<unsigned long>(game_)};
    });
  }
  void TearDown() override {
    view_.reset();
    Platform::WebViewService::SetPlacement(std::move(previous_));
    wm_.End(500ms);
  }

  bool Until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (view_) view_->Poll();
      if (done()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return done();
  }
  std::string Evaluate(const std::string& script) {
    std::string out = "(no answer)";
    bool answered = false;
    view_->EvaluateJavaScript(script, [&](const Platform::WebViewResult& r) {
      out = r.data;
      answered = true;
    });
    Until([&] { return answered; });
    return out;
  }
  void Xdotool(const std::string& args) {
    std::string cmd = "xdotool " + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  KorvaneTest::XvfbDisplay display_;
  Platform::ChildProcess wm_;
  Screen screen_;
  KorvaneTest::LoopbackServer server_;
  Window game_ = 0;
  std::shared_ptr<HelperWebView> view_;
  Platform::WebViewService::Placement previous_;
};

TEST_P(EmbeddedWebView, LivesInsideTheGameWindowOverThePageAreaAndMovesWithIt) {
  Platform::WebViewOptions options;
  options.frame = {0, 84, 540, 876};
  std::string whyNot;
  view_ = HelperWebView::Start(HelperWebView::DefaultHelperPath(), options, whyNot);
  ASSERT_TRUE(view_) << whyNot;
  EXPECT_TRUE(view_->embedded());
  std::string painted;
  auto sub = view_->OnPagePainted.Subscribe([&](const std::string& url) { painted = url; });

  Window page = screen_.ChildOf(game_, view_->pid());
  ASSERT_NE(page, 0u) << "the checkout's window is a child of the game's";
  ASSERT_TRUE(Until([&] { return screen_.Viewable(page); }));

  // Until its page has painted it shows nothing: the game's own pixels are seen there.
  Geometry gameAt = screen_.Of(game_);
  int midX = gameAt.rootX + 270, midY = gameAt.rootY + 84 + 438;
  EXPECT_EQ(screen_.PixelAt(midX, midY), 0xFF00FFu);
  view_->Load(server_.root() + "/embedded");
  ASSERT_TRUE(Until([&] { return !painted.empty(); }, 10s));
  EXPECT_TRUE(Until([&] { return screen_.PixelAt(midX, midY) == 0x204060u; }, 2s))
      << std::hex << screen_.PixelAt(midX, midY);
  Geometry g = screen_.Of(page);
  EXPECT_EQ(g.parent, game_) << "no frame of its own around it";
  EXPECT_EQ((std::vector<int>{g.x, g.y, g.width, g.height}), (std::vector<int>{0, 84, 540, 876}));

  // The game's window moves: the page goes with it, and stays where it was inside.
  XMoveWindow(screen_.dpy(), game_, 400, 20);
  XSync(screen_.dpy(), False);
  ASSERT_TRUE(Until([&] { return screen_.Of(game_).rootX != gameAt.rootX; }));
  Geometry moved = screen_.Of(page);
  Geometry gameMoved = screen_.Of(game_);
  EXPECT_EQ(moved.parent, game_);
  EXPECT_EQ(moved.rootX - gameMoved.rootX, 0);
  EXPECT_EQ(moved.rootY - gameMoved.rootY, 84);
  EXPECT_EQ(moved.width, 540);

  // A new page area (the game's window took another shape): the page follows.
  view_->SetFrame({20, 100, 400, 600});
  EXPECT_TRUE(Until([&] {
    Geometry n = screen_.Of(page);
    return n.x == 20 && n.y == 100 && n.width == 400 && n.height == 600;
  }));

  // A player's click and typing, from outside, reach the page's field.
  auto box = nlohmann::json::parse(Evaluate("JSON.stringify(document.getElementById('field').getBoundingClientRect())"),
                                   nullptr, false);
  ASSERT_TRUE(box.is_object());
  Geometry now = screen_.Of(page);
  int fx = now.rootX + static_cast<int>(box.value("x", 0.0) + box.value("width", 0.0) / 2);
  int fy = now.rootY + static_cast<int>(box.value("y", 0.0) + box.value("height", 0.0) / 2);
  Xdotool("mousemove " + std::to_string(fx) + " " + std::to_string(fy) + " click 1");
  ASSERT_TRUE(Until([&] { return Evaluate("document.activeElement.id") == "field"; }));
  Xdotool("type --delay 20 4242");
  EXPECT_TRUE(Until([&] { return Evaluate("document.getElementById('field').value") == "4242"; }))
      << Evaluate("document.getElementById('field').value");
}

INSTANTIATE_TEST_SUITE_P(Desktops, EmbeddedWebView,
                         ::testing::Values(EmbedCase{"BareX", false}, EmbedCase{"WindowManager", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#endif
