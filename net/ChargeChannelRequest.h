#pragma once
// Asks for the charge channels the player may use.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeChannelRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/channel";
  explicit ChargeChannelRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) { api = Path; }
};

}  // namespace NetWork
