#pragma once
// Creates a charge for a coin pack through a channel; the answer says where to pay.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeCreateRequest : public HttpRequest {
 public:
  static constexpr const char* PathPrefix = "charge/create/";
  static std::string PathFor(const std::string& method) { return PathPrefix + method; }

  ChargeCreateRequest(const std::string& method, const std::string& channel, int charge_id, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = PathFor(method);
    sendOnce = true;  // it makes an order at the backend
    AddParam("name", channel);
    AddParam("charge_id", charge_id);
  }
};

}  // namespace NetWork
