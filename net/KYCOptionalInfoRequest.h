/*
 * Fills in the path and the level on construction and inherits every other option, including the
 * single try, from HttpRequest.
 */
#pragma once
// Asks for the optional identity-verification offer.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class KYCOptionalInfoRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "kyc/info";
  explicit KYCOptionalInfoRequest(const std::string& kycLevel, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("kyc_level", kycLevel);
  }
};

}  // namespace NetWork
