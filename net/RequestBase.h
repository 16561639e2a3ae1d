#pragma once
// What a backend request and a payment-centre request share: the path and its options, the
// parameters, the waiting indicator, and how the sender tells requests apart while they are in
// flight. The two clients differ in how they sign, what they send and what their callers get.

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Transform.h"
#include "net/RequestParam.h"
#include "platform/http/HttpClient.h"

namespace NetWork {

class RequestBase {
 public:
  virtual ~RequestBase() = default;

  std::string api;
  bool isGet = false;
  bool useRawData = false;
  int repeat = 1;
  float repeatSpace = 0;
  std::vector<RequestParam> Params;
  int timeout = 0;
  Engine::Ref<Engine::Transform> waitParent;
  Engine::Ref<Engine::Transform> waitParentEx;
  std::string waitDesc;

  // A request that makes a charge goes out once: it is sent again only when it provably never
  // left (no connection). One that went out and whose answer was lost ends in OnNoAnswer, and
  // its caller asks after the order instead.
  bool sendOnce = false;
  // The parameter that names the order a request asks about ("" for none). Such requests are
  // in flight per order, not per path, and a second one for an order already being asked after
  // gets the answer of the one in flight.
  std::string orderParam;
  // Called once the last attempt ended without an answer the caller was handed (by senders whose
  // failed transfers reach no callback: the payment centre's).
  std::function<void()> OnNoAnswer;

  void AddParam(std::string key, ParamValue value) { Params.push_back({std::move(key), std::move(value)}); }
  void AddParam(std::string key, const char* value) { AddParam(std::move(key), ParamValue(std::string(value))); }
  // The text of the last parameter of that name; "" when there is none.
  std::string ParamText(const std::string& key) const;

  // The order this request asks about; "" when it names none.
  std::string OrderAskedAbout() const { return orderParam.empty() ? std::string() : ParamText(orderParam); }
  // What the sender keeps in flight once: the path, or the path and the order asked about.
  std::string InFlightKey() const;

  // The indicator's cell name as the sender shows it (the parent's name when one is given).
  std::string WaitingName() const;
  virtual std::string IndicatorName() const = 0;
  // Seconds to wait before every attempt.
  virtual float SendDelay() const = 0;

 protected:
  RequestBase(float defaultRepeatSpace, int defaultTimeout) : repeatSpace(defaultRepeatSpace), timeout(defaultTimeout) {}
  // The parameters a wire form can carry, in insertion order: an empty key or an absent value
  // is left out with the log line `logPrefix` + " api=" + path + " error:Key=null" (or Value).
  std::vector<RequestParam> Sendable(const std::string& logPrefix) const;
  // The request's method, address under `apiRoot` and time-out, with no parameters yet.
  Platform::HttpRequestData Skeleton(const std::string& apiRoot) const;
};

}  // namespace NetWork
