#pragma once
// Asks for the coin packs on sale.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeMallRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/mall";
  explicit ChargeMallRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) { api = Path; }
};

}  // namespace NetWork
