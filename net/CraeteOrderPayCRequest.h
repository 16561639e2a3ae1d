/*
 * Fills a payment order request with the channel name, the charge and a random session id, all in
 * the constructor.
 */
#pragma once
// Creates a payment order.

#include <string>

#include "net/HelperFuncs.h"
#include "net/HttpRequest.h"

namespace NetWork {

class CraeteOrderPayCRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "payment/order";
  explicit CraeteOrderPayCRequest(const std::string& name, int charge_id, int use_channel_recommend,
                                  Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("name", name);
    AddParam("charge_id", charge_id);
    AddParam("use_channel_recommend", use_channel_recommend);
    // Drawn once per object, so sending the same request again does not draw a new id.
    AddParam("session_id", HelperFuncs::CreateRandomIds(32));
  }
};

}  // namespace NetWork
