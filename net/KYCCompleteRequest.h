/*
 * Sets the path and both parameters on construction; the retry count, timeout and form-field
 * encoding stay at the base class's defaults.
 */
#pragma once
// Reports a finished identity verification.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class KYCCompleteRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "kyc/submit";
  explicit KYCCompleteRequest(const std::string& kycLevel, int authType, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("kyc_level", kycLevel);
    AddParam("kyc_type", authType);
  }
};

}  // namespace NetWork
