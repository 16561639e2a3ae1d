/*
 * Prepares a base request with its path and one level parameter, leaving timeout and retries at
 * their defaults.
 */
#pragma once
// Asks for an identity-verification token.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class KYCTokenRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "kyc/token";
  explicit KYCTokenRequest(const std::string& kycLevel, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("kyc_level", kycLevel);
  }
};

}  // namespace NetWork
