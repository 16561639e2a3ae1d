#pragma once
// What the tests of the real web view share: a private X server (Xvfb, on a display number it
// picks itself) so no window ever opens on the developer's desktop, the check that the helper
// was built, and a pump that polls a view until something holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/webview/ChildProcess.h"
#include "platform/webview/HelperWebView.h"

namespace KorvaneTest {

inline bool WebViewHelperBuilt() { return access(Platform::HelperWebView::DefaultHelperPath().c_str(), X_OK) == 0; }

#define KORVANE_REQUIRE_WEBVIEW_HELPER()                                                                     \
  if (!::KorvaneTest::WebViewHelperBuilt())                                                                  \
  GTEST_SKIP() << "korvane-webview was not built (libwebkit2gtk-4.1-dev missing; scripts/setup.sh installs " \
                  "it): the real web view is not tested"

inline std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string candidate = (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// An X server of the test's own; DISPLAY points at it while it lives.
class XvfbDisplay {
 public:
  XvfbDisplay() {
    if (const char* d = std::getenv("DISPLAY")) previous_ = d;
    std::string xvfb = FindOnPath("Xvfb");
    if (xvfb.empty()) {
      error_ = "Xvfb is not installed (scripts/setup.sh installs xvfb)";
      return;
    }
    // -displayfd 1: it picks a free display and writes its number on standard output when ready.
    if (!server_.Start({xvfb, "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                       error_, /*quiet=*/true))  // it reports every display it finds taken
      return;
    std::string out;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      server_.WaitReadable(std::chrono::milliseconds(100));
      if (!server_.Read(out)) break;
    }
    if (out.find('\n') == std::string::npos) {
      error_ = "Xvfb did not report a display";
      return;
    }
    display_ = ":" + out.substr(0, out.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
  }
  ~XvfbDisplay() {
    server_.Signal(SIGTERM);
    server_.End(std::chrono::milliseconds(2000));
    if (previous_.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", previous_.c_str(), 1);
  }
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }

 private:
  Platform::ChildProcess server_;
  std::string display_;
  std::string previous_;
  std::string error_;
};

// Polls `view` (and runs `each`, e.g. a world's frame) until `done` holds or `timeout` passes.
inline bool PollUntil(Platform::WebView& view, const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15),
                      const std::function<void()>& each = nullptr) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    view.Poll();
    if (each) each();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// Whether a process is still there (a zombie counts as gone).
inline bool ProcessAlive(int pid) {
  std::string stat;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
    char buf[512];
    size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    stat.assign(buf, n);
  }
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace KorvaneTest
