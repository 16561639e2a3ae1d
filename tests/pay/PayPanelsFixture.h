/*
 * Drives the payment panels through real HTTP inside a test. Open builds a world and shows the
 * deposit panel; taps or panel calls make the senders issue requests, and the handler set in SetUp
 * logs each one as a Hit before replying from the answers and statuses tables. That handler runs
 * on the server's threads, so the hit log and both tables are shared with the test under one
 * mutex. A test sets its answers before the action that sends the request, pumps with Settle, then
 * reads the hits and the collected outcomes. Build may run again within a test, while the server
 * and scratch directory last from SetUp to TearDown.
 */
#pragma once
// The deposit panel and the card form built from their shipped layouts, with the payment
// settings holder, both request senders on libcurl, and a loopback server that plays the
// payment centre and the backend: it records every request (method, path, parameters in the
// order they came) and answers with what the test set for that path.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/FixedStep.h"
#include "engine/Prefs.h"
#include "engine/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "net/HttpManager.h"
#include "net/LoopbackServer.h"
#include "net/ResponseParser.h"
#include "pay/CreditCardUI.h"
#include "pay/DepositInfoUI.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterManager.h"
#include "pay/WaittingUI.h"
#include "pay/WebViewCanvas.h"
#include "platform/http/CurlHttpClient.h"
#include "scenes/PayScreens.h"
#include "scenes/PaymentObjects.h"
#include "scenes/WebCheckoutCanvas.h"

namespace PayTest {

struct Hit {
  std::string method;
  std::string path;  // below /api or /api/v1, e.g. "payments/paypal"
  std::vector<std::pair<std::string, std::string>> params;
  // Gives the first value when a key is repeated. The marker for a missing key keeps it distinct
  // from a key sent with an empty value.
  std::string Param(const std::string& key) const {
    for (const auto& [k, v] : params)
      if (k == key) return v;
    return "<absent>";
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> out;
    for (const auto& p : params) out.push_back(p.first);
    return out;
  }
};

using Commodity = NetWork::ChargeMallResponse::Commodity;

// The pack Open shows. posision is the number of coins bought, so a paid purchase is worth 5000.
inline Commodity Pack4() {
  Commodity c;
  c.id = 4;
  c.amount = 50.0;
  c.posision = 5000;
  c.productId = "4";
  c.extra_items = std::map<std::string, double>{{"2", 5000.0}};
  return c;
}

class PayPanelsFixture : public ::testing::Test {
 protected:
  static constexpr const char* kAppSecret = "0123456789abcdefappsecretkey0123";

  void SetUp() override {
    Engine::Resources::SetRoot(std::filesystem::path(KORVANE_SOURCE_DIR) / "resources");
    // The process id and test name keep test processes running side by side out of each other's
    // prefs file.
    dir_ = std::filesystem::temp_directory_path() / ("korvane-pay-" + std::to_string(getpid()) + "-" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      Hit hit;
      hit.method = req.method;
      // The route's capture group, kept exactly: /api/charge/create/ is stored as
      // "charge/create/", and the keys of answers and statuses must have the same trailing slash.
      hit.path = req.matches[1];
      // The body (or the query) as it came, so the order of the parameters shows.
      std::string text = req.method == "GET" ? std::string() : req.body;
      // httplib has already split and decoded a query, so its pairs are taken in the order of its
      // own map and the loop below has no text to work on.
      if (req.method == "GET")
        for (const auto& [k, v] : req.params) hit.params.emplace_back(k, v);
      size_t at = 0;
      // Splits on '&', then on the first '='. For example "a=1&b" gives (a, 1) and (b, empty), and
      // a trailing '&' adds no pair.
      while (at < text.size()) {
        size_t amp = text.find('&', at);
        std::string pair = text.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        // The true argument makes '+' decode to a space, as form encoding requires.
        hit.params.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                                eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
        if (amp == std::string::npos) break;
        at = amp + 1;
      }
      std::function<std::string(const Hit&)> answer;
      int status = 200;
      {
        // The hit is logged before any delay, so a test can see a request whose answer is still
        // held back. The answer function is copied out here and called after the lock is released,
        // so it may itself use helpers that take the mutex.
        std::lock_guard<std::mutex> lock(mu_);
        hits_.push_back(hit);
        if (auto it = answers.find(hit.path); it != answers.end()) answer = it->second;
        if (auto it = statuses.find(hit.path); it != statuses.end()) status = it->second;
      }
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      res.status = status;
      // Without an answer set, the body carries its own status of 0, which is separate from the
      // HTTP status on the line above.
      res.set_content(answer ? answer(hit) : std::string(R"({"info":"","status":0})"), "application/json");
    };
    server.http().Post(R"(/api/v1/(.*))", handle);
    server.http().Get(R"(/api/v1/(.*))", handle);
    server.http().Post(R"(/api/(charge/.*))", handle);
    ASSERT_TRUE(server.Start());
    previousOpener_ = Engine::Application::SetUrlOpener([this](const std::string& url) {
      openedUrls.push_back(url);
      return true;
    });
  }

  void TearDown() override {
    Engine::Application::SetUrlOpener(previousOpener_);
    // The world goes before the client because payc and backend hold shared pointers to it; the
    // next reset can then drop the last reference and close the connection.
    w.reset();
    client_.reset();  // its kept-alive connection would hold the server's stop for seconds
    server.Stop();
    Engine::Resources::SetRoot({});
    std::filesystem::remove_all(dir_);
  }

  // `withCheckout`: the web checkout panel is in the scene too.
  void Build(bool isPayCenter, bool withCheckout = true) {
    NetWork::ResponseParser::RegisterDefaults();
    // Assignment alone would construct the new world while the old one still existed. Raw pointers
    // taken from an earlier Build, such as fd or deposit, dangle from here until they are set
    // again below.
    w.reset();
    w = std::make_unique<Engine::TestWorld>();
    w->prefs().Open(dir_ / "prefs.json");
    Engine::World::BuildScope scope(*w);
    w->CreateGameObject("EventSystem").AddComponent<Engine::EventSystem>();
    fd = &w->CreateGameObject("PayFramework").AddComponent<NetWorkPayC::FunctionDefine>();
    fd->payCenterUrl = server.root();
    fd->payCenterAppKey = "app-key-1";
    fd->payCenterAppSecret = kAppSecret;
    fd->authKey = "backend-secret";
    // Chooses the route of a purchase: true uses the payment centre's paths, false the backend's
    // charge paths.
    fd->isPayCenter = isPayCenter;
    fd->serverEmail = "help@example.test";
    // Both senders share this one client, so its in-flight count in Settle covers them both.
    auto client = std::make_shared<Platform::CurlHttpClient>();
    payc = &w->CreateGameObject("PayCenterManager").AddComponent<NetWorkPayC::PayCenterManager>();
    payc->client = client;
    backend = &w->CreateGameObject("HttpManager").AddComponent<NetWork::HttpManager>();
    backend->client = client;
    client_ = client;
    auto& canvas = w->CreateGameObject("GameCanvas");
    canvas.AddComponent<Engine::RectTransform>();
    canvas.AddComponent<Engine::Canvas>();
    deposit = Korvane::App::BuildDepositPanel(canvas.transform());
    form = Korvane::App::BuildCardForm(canvas.transform());
    checkout = withCheckout ? &Korvane::App::BuildWebViewCanvas(*w) : nullptr;
    // The waiting indicator as the scene has it, on its canvas above the panels.
    auto& waitCanvas = w->CreateGameObject("WaittingCanvas");
    waitCanvas.AddComponent<Engine::RectTransform>();
    waitCanvas.AddComponent<Engine::Canvas>().sortingOrder = 100;
    auto& holder = w->CreateGameObject("waittingUI", &waitCanvas.transform());
    holder.AddComponent<Engine::RectTransform>().Stretch();
    waitting = &holder.AddComponent<NetWorkPayC::WaittingUI>();
    waitting->cellPrefab = Korvane::App::MakeWaittingCellPrefab();
    // Each callback appends, so a purchase reported twice shows up as two entries.
    subs_.push_back(fd->chargeSuccessCallBackParams1.Subscribe([this](const Commodity& c) { succeeded.push_back(c); }));
    subs_.push_back(fd->chargeFailCallBackParams1.Subscribe([this](const Commodity& c) { failed.push_back(c); }));
  }
  // Forgets what earlier runs of a test's table left: requests, outcomes, log lines, answers.
  void Forget() {
    {
      // Only these three are shared with the handler and need the lock. The world and delayMs stay
      // as they were.
      std::lock_guard<std::mutex> lock(mu_);
      hits_.clear();
      answers.clear();
      statuses.clear();
    }
    succeeded.clear();
    failed.clear();
    openedUrls.clear();
    log_ = std::make_unique<Engine::LogCapture>();
  }
  // Built, the first frame run, and the deposit panel open on pack 4.
  void Open(bool isPayCenter, bool withCheckout = true) {
    Build(isPayCenter, withCheckout);
    w->Frames(1);
    ASSERT_TRUE(deposit && form);
    deposit->Show(Pack4());
    w->Step(0.4f);
  }

  // Until no request is in flight or waiting to be sent again.
  bool Settle() {
    // A request waiting for its retry is not in flight but keeps its key in uniqueAPIs, so the
    // client's count alone would end the wait too early.
    return KorvaneTest::Pump(*w, [&] {
      return NetWorkPayC::PayCenterManager::uniqueAPIs.empty() && NetWork::HttpManager::uniqueAPIs.empty() &&
             client_->InFlight() == 0;
    });
  }

  // Feeds mouse input at the widget's centre instead of calling its handler. Press and release
  // fall in separate frames so that each is processed as its own change.
  void Tap(const Engine::Component& widget) {
    auto* rt = dynamic_cast<const Engine::RectTransform*>(&widget.transform());
    ASSERT_NE(rt, nullptr);
    w->input().FeedMousePosition(rt->ScreenRect().center());
    w->input().FeedMouseButton(0, true);
    w->Frames(1);
    w->input().FeedMouseButton(0, false);
    w->Frames(1);
  }
  void TapAt(const std::string& path) {
    Engine::GameObject* obj = w->Find(path);
    ASSERT_NE(obj, nullptr) << path;
    Tap(obj->transform());
  }

  // Returns a copy, so the test can walk it while the server goes on adding hits.
  std::vector<Hit> Hits() {
    std::lock_guard<std::mutex> lock(mu_);
    return hits_;
  }
  std::vector<Hit> HitsTo(const std::string& path) {
    std::vector<Hit> out;
    for (auto& h : Hits())
      if (h.path == path) out.push_back(h);
    return out;
  }
  // As a server that keeps to the protocol answers: its data names the order asked about (our
  // order id, the order number), unless the test's answer names one itself.
  void Answer(const std::string& path, std::string json) {
    std::lock_guard<std::mutex> lock(mu_);
    answers[path] = [json](const Hit& hit) {
      // Parsing without exceptions turns malformed text into a value that is not an object, so a
      // deliberately broken answer goes out untouched.
      auto j = nlohmann::json::parse(json, nullptr, false);
      if (!j.is_object() || !j.contains("data") || !j["data"].is_object()) return json;
      // A request with order_no=A7 and an answer of {"data":{}} yields data.order_no "A7"; a key
      // the request lacks is not added.
      for (const char* key : {"app_order_id", "order_no", "order_id"}) {
        std::string asked = hit.Param(key);
        if (asked != "<absent>" && !j["data"].contains(key)) j["data"][key] = asked;
      }
      return j.dump();
    };
  }
  // The answer exactly as given.
  void AnswerVerbatim(const std::string& path, std::string json) {
    // Needed when the exact text matters, since Answer may parse and write the JSON out anew,
    // changing spacing and key order.
    std::lock_guard<std::mutex> lock(mu_);
    answers[path] = [json](const Hit&) { return json; };
  }
  void Status(const std::string& path, int status) {
    // Changes only the HTTP status; the body set for the path is still sent with it.
    std::lock_guard<std::mutex> lock(mu_);
    statuses[path] = status;
  }
  bool Notified() const { return Log().Contains("ShowNotification = <color=#00FFDFFF>Failed</color>"); }
  const Engine::LogCapture& Log() const { return *log_; }
  const std::filesystem::path& dataDir() const { return dir_; }

  // Declared first, so it is capturing before the server and world exist and is destroyed after
  // them.
  std::unique_ptr<Engine::LogCapture> log_ = std::make_unique<Engine::LogCapture>();
  KorvaneTest::LoopbackServer server;
  std::unique_ptr<Engine::TestWorld> w;
  NetWorkPayC::FunctionDefine* fd = nullptr;
  NetWorkPayC::PayCenterManager* payc = nullptr;
  NetWork::HttpManager* backend = nullptr;
  NetWorkPayC::DepositInfoUI* deposit = nullptr;
  NetWorkPayC::CreditCardUI* form = nullptr;
  NetWorkPayC::WaittingUI* waitting = nullptr;
  std::vector<Commodity> succeeded, failed;
  NetWorkPayC::WebViewCanvas* checkout = nullptr;
  bool CheckoutShown() const { return checkout && checkout->IsShown(); }
  std::vector<std::string> openedUrls;
  std::map<std::string, std::function<std::string(const Hit&)>> answers;
  std::map<std::string, int> statuses;
  // Milliseconds the handler holds back every reply, whatever the path.
  int delayMs = 0;

 private:
  // Guards hits_, answers and statuses. It is not recursive, so no helper that locks it may be
  // called while it is held.
  std::mutex mu_;
  std::vector<Hit> hits_;
  std::vector<Engine::Subscription> subs_;
  std::shared_ptr<Platform::CurlHttpClient> client_;
  std::filesystem::path dir_;
  Engine::Application::UrlOpener previousOpener_;
};

}  // namespace PayTest
