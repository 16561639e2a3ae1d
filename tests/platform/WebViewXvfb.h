#pragma once
// A private X server (Xvfb, on a display number it picks itself) for the real web view's tests
// and benchmark, so no window ever opens on the developer's desktop. DISPLAY points at it while
// it lives.

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/webview/ChildProcess.h"

namespace KorvaneTest {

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

}  // namespace KorvaneTest
