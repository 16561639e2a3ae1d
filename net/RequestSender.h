#pragma once
// The part of sending that the backend's and the payment centre's senders share: one request in
// flight per path (or, for a query, per order it asks about), the send and retry routines, the
// waiting indicator, and the HTTP client polled once per frame so that answers arrive on the
// main thread. Each sender builds its own wire form and reads its own answers:
//
//   std::optional<Platform::HttpRequestData> Build(Request&)  the HTTP request, none if it cannot be made
//   void NotBuilt(Request&)                                    tells the caller it was not sent
//   bool DoResponse(Request&, const HttpResponseData&)        false: not handled (tried again)
//   static bool MaySend(const Request&)                        optional; true here
//   static constexpr bool kTellsNoAnswer                       whether a last failure ends in OnNoAnswer
//                                                              (else it reached the callback already)
//
// A request never shares a connection: a late or doubled answer on a kept-alive connection would
// otherwise be read as the next request's answer.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/Routine.h"
#include "net/DebugLog.h"
#include "pay/WaittingUI.h"
#include "platform/http/HttpClient.h"
#include "ui/InstanceMonoBase.h"

namespace NetWork {

template <class Derived, class Request>
class RequestSender : public Korvane::Utils::InstanceMonoBase<Derived> {
 public:
  // What is in flight (or waiting to be sent again): paths, and "path key=order" for queries.
  static inline std::set<std::string> uniqueAPIs;

  // The client to send through; the process-wide one when not set.
  std::shared_ptr<Platform::HttpClient> client;

  // Handed to the sender if there is one and the request may be sent; otherwise dropped, with
  // a log line.
  static void Post(const std::shared_ptr<Request>& request) { Hand(request, false); }
  static void Get(const std::shared_ptr<Request>& request) { Hand(request, true); }
  void PostRequest(const std::shared_ptr<Request>& request) {
    if (Admit(request)) this->StartCoroutine(SendRoutine(request));
  }
  void GetRequest(const std::shared_ptr<Request>& request) {
    request->isGet = true;
    PostRequest(request);
  }
  // True when the request's key is in flight; otherwise marks it so and answers false.
  bool IsUniqued(const Request& request) {
    if (uniqueAPIs.count(request.InFlightKey())) return true;
    uniqueAPIs.insert(request.InFlightKey());
    return false;
  }
  static bool InFlight(const std::string& key) { return uniqueAPIs.count(key) > 0; }
  static bool MaySend(const Request&) { return true; }

  void Update() override { Client().Poll(); }

 protected:
  // A new sender starts with nothing in flight.
  static void ClearInFlight() {
    uniqueAPIs.clear();
    leaders_.clear();
  }
  Platform::HttpClient& Client() { return client ? *client : Platform::HttpService::Get(); }

  static void ShowWaittingUI(const Request& request) {
    auto ui = NetWorkPayC::WaittingUI::Instance;
    if (!ui) return;
    if (auto* parent = request.waitParentEx.get()) {
      ui->Show(*parent, request.waitDesc);
    } else if (!request.IndicatorName().empty()) {
      ui->Show(request.IndicatorName(), request.waitParent.get(), request.waitDesc);
    }
  }
  static void HideWaittingUI(const Request& request) {
    auto ui = NetWorkPayC::WaittingUI::Instance;
    std::string name = request.WaitingName();
    if (ui && !name.empty()) ui->Hide(name);
  }

 private:
  static void Hand(const std::shared_ptr<Request>& request, bool get) {
    if (!request) return;
    if (!Derived::MaySend(*request)) {
      DebugLog::LogWarning(Derived::Name() + std::string(": [") + request->api + "] may not be sent; dropped");
      return;
    }
    auto sender = Derived::Instance;
    if (!sender) {
      DebugLog::LogWarning(Derived::Name() + std::string(": no sender in the scene; [") + request->api + "] dropped");
      return;
    }
    if (get) {
      sender->GetRequest(request);
    } else {
      sender->PostRequest(request);
    }
  }

  // True when the request is to be sent. A query for an order already being asked after gets
  // that query's answer instead; any other request whose path is in flight is dropped.
  bool Admit(const std::shared_ptr<Request>& request) {
    const std::string key = request->InFlightKey();
    if (!uniqueAPIs.count(key)) {
      Enter(request);
      return true;
    }
    auto found = leaders_.find(key);
    auto leader = found == leaders_.end() ? nullptr : found->second.lock();
    if (request->orderParam.empty() || !leader) {
      DebugLog::LogWarning(Derived::Name() + std::string(": [") + key + "] is in flight already; this one is dropped");
      return false;
    }
    DebugLog::Log(Derived::Name() + std::string(": [") + key + "] is being asked already; this one gets that answer");
    ShowWaittingUI(*request);
    auto theirs = leader->OnResult;
    auto theirsLost = leader->OnNoAnswer;
    leader->OnResult = [theirs, request](const auto& answer) {
      HideWaittingUI(*request);
      if (theirs) theirs(answer);
      if (request->OnResult) request->OnResult(answer);
    };
    leader->OnNoAnswer = [theirsLost, request] {
      HideWaittingUI(*request);
      if (theirsLost) theirsLost();
      if (request->OnNoAnswer) request->OnNoAnswer();
    };
    return false;
  }
  static void Enter(const std::shared_ptr<Request>& request) {
    uniqueAPIs.insert(request->InFlightKey());
    leaders_[request->InFlightKey()] = request;
  }
  static void Release(const Request& request) {
    uniqueAPIs.erase(request.InFlightKey());
    leaders_.erase(request.InFlightKey());
  }

  Engine::Routine SendRoutine(std::shared_ptr<Request> request) {
    if (request->SendDelay() > 0) co_await Engine::WaitForSeconds(request->SendDelay());
    Send(request);
  }
  Engine::Routine RetryRoutine(std::shared_ptr<Request> request) {
    if (request->repeatSpace > 0) co_await Engine::WaitForSeconds(request->repeatSpace);
    co_await SendRoutine(request);
  }

  void Send(const std::shared_ptr<Request>& request) {
    --request->repeat;
    auto& self = static_cast<Derived&>(*this);
    std::optional<Platform::HttpRequestData> built = self.Build(*request);
    if (!built) {
      Release(*request);
      self.NotBuilt(*request);
      return;
    }
    built->reuseConnection = false;
    Engine::Ref<Derived> me(&self);
    Client().Send(std::move(*built), [me, request](const Platform::HttpResponseData& http) {
      if (auto* m = me.get()) m->OnRequestFinished(request, http);
    });
    ShowWaittingUI(*request);
  }

  void OnRequestFinished(const std::shared_ptr<Request>& request, const Platform::HttpResponseData& http) {
    HideWaittingUI(*request);
    auto& self = static_cast<Derived&>(*this);
    Engine::Ref<Derived> me(&self);
    Release(*request);
    if (self.DoResponse(*request, http)) return;
    if (!me) return;  // the callback may have closed the scene that held us
    if (request->sendOnce && http.requestSent) {
      // It may have been acted on (a card charged): never sent twice. The caller asks after it.
      DebugLog::LogWarning(Derived::Name() + std::string(": [") + request->api +
                           "] went out and its answer was lost; it is not sent again");
    } else if (request->repeat > 0 && Derived::MaySend(*request)) {
      ShowWaittingUI(*request);
      Enter(request);
      this->StartCoroutine(RetryRoutine(request));
      return;
    }
    if constexpr (Derived::kTellsNoAnswer) {
      if (request->OnNoAnswer) request->OnNoAnswer();
    }
  }

  static inline std::map<std::string, std::weak_ptr<Request>> leaders_;
};

}  // namespace NetWork
