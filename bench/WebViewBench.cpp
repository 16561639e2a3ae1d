// What a checkout costs in the real web view: starting korvane-webview until it is ready, then
// its first page (served on loopback) until it has loaded, and the memory (PSS) the helper and
// WebKit's processes hold while the page is shown. It runs on a private X server.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/Debug.h"
#include "platform/WebViewXvfb.h"
#include "platform/webview/HelperWebView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Proportional set size of the processes, in megabytes.
double PssMegabytes(const std::vector<int>& pids) {
  double kb = 0;
  for (int pid : pids) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    double value = 0;
    std::string unit;
    while (f >> key) {
      if (key == "Pss:") {
        f >> value >> unit;
        kb += value;
        break;
      }
      f.ignore(1 << 12, '\n');
    }
  }
  return kb / 1024;
}

void BM_WebViewFirstPage(benchmark::State& state) {
  Engine::Debug::SetConsole(false);
  const std::string helper = Platform::HelperWebView::DefaultHelperPath();
  if (access(helper.c_str(), X_OK) != 0) {
    state.SkipWithError("korvane-webview was not built");
    return;
  }
  KorvaneTest::XvfbDisplay display;
  if (!display.ok()) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  httplib::Server server;
  server.Get("/checkout", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content("<html><body><h1>Checkout</h1><p>$4.99</p><button id=\"pay\">Pay</button></body></html>",
                    "text/html");
  });
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/checkout";

  double readySeconds = 0, pss = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    std::string whyNot;
    auto view = Platform::HelperWebView::Start(helper, {}, whyNot);
    if (!view) {
      state.SkipWithError(whyNot.c_str());
      break;
    }
    readySeconds += Seconds(start);
    bool finished = false;
    auto sub = view->OnPageFinished.Subscribe([&](int, const std::string&) { finished = true; });
    view->Load(url);
    while (!finished && view->IsAlive() && Seconds(start) < 30) {
      view->Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.SetIterationTime(Seconds(start));
    pss = PssMegabytes(view->Processes());
    view.reset();
  }
  server.stop();
  serving.join();
  state.counters["ready_ms"] = benchmark::Counter(readySeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["pss_mb"] = pss;
}
BENCHMARK(BM_WebViewFirstPage)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
