#pragma once
// Asks for the player's payment channels.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeChannelPayCRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "payment/user/channel";
  explicit ChargeChannelPayCRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) {
    api = Path;
    timeout = 15;
  }
};

}  // namespace NetWork
