#pragma once
// What the tests of the real web view share: a private X server (WebViewXvfb.h) so no window
// ever opens on the developer's desktop, the check that the helper was built, and a pump that
// polls a view until something holds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/WebViewXvfb.h"
#include "platform/webview/HelperWebView.h"

namespace KorvaneTest {

inline bool WebViewHelperBuilt() { return access(Platform::HelperWebView::DefaultHelperPath().c_str(), X_OK) == 0; }

#define KORVANE_REQUIRE_WEBVIEW_HELPER()                                                                     \
  if (!::KorvaneTest::WebViewHelperBuilt())                                                                  \
  GTEST_SKIP() << "korvane-webview was not built (libwebkit2gtk-4.1-dev missing; scripts/setup.sh installs " \
                  "it): the real web view is not tested"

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
