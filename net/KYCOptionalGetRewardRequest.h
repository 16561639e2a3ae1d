/*
 * Sets path, level and retry settings on construction, ready for Post or Get.
 */
#pragma once
// Claims the identity-verification reward.

#include <string>

#include "net/HttpRequest.h"

namespace NetWork {

class KYCOptionalGetRewardRequest : public HttpRequest {
 public:
  static constexpr const char* Path = "kyc/reward";
  explicit KYCOptionalGetRewardRequest(const std::string& kycLevel, Callback onResult = nullptr)
      : HttpRequest(std::move(onResult)) {
    api = Path;
    AddParam("kyc_level", kycLevel);
    // Raises the base class's single try to 3; the spacing equals the default.
    repeat = 3;
    repeatSpace = 1;
  }
};

}  // namespace NetWork
