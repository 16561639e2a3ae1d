#pragma once
// Asks which channel the backend recommends.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class ChargeRecommendChannelRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "charge/recommend/channel";
  explicit ChargeRecommendChannelRequest(Callback onResult = nullptr) : HttpRequest(std::move(onResult)) { api = Path; }
};

}  // namespace NetWork
