/*
 * Builds a payment-centre request that carries the group and build code, and leaves the sending to
 * the caller.
 */
#pragma once
// Asks which merchant serves a group, for this build.

#include <string>

#include "pay/FunctionDefine.h"
#include "pay/PayCenterRequest.h"

namespace NetWorkPayC {

class GetMerchantRequest : public PayCenterRequest {
 public:
  static constexpr const char* Path = "pay/merchant";
  explicit GetMerchantRequest(const std::string& group, Callback onResult = nullptr)
      : PayCenterRequest(std::move(onResult)) {
    api = Path;
    AddParam("group", group);
    // Read at construction, so the settings must be loaded first; empty when no FunctionDefine
    // exists.
    AddParam("version", FunctionDefine::Instance ? FunctionDefine::Instance->buildCode : std::string());
    repeat = 5;
    repeatSpace = 1.0f;
  }
};

}  // namespace NetWorkPayC
