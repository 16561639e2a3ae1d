/*
 * Puts the path and the level into a base request on construction; signing and sending are
 * inherited unchanged.
 */
#pragma once
// Asks for the identity-verification state.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class KYCStatusRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "kyc/status";
  explicit KYCStatusRequest(const std::string& kycLevel, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("kyc_level", kycLevel);
  }
};

}  // namespace NetWork
