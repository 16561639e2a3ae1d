#pragma once
// The merchant the payment centre routes a group to.

#include <string>
#include <vector>

#include "pay/PayCenterResponse.h"

namespace NetWorkPayC {

class GetMerchantResponse : public PayCenterResponse {
 public:
  struct Data {
    int id = 0;
    std::string merchant_id;
    std::string gateway;
    std::string group;
  };
  Data data;
};
KORVANE_JSON_RECORD(GetMerchantResponse::Data, id, merchant_id, gateway, group)
KORVANE_PAYC_RESPONSE(GetMerchantResponse)

}  // namespace NetWorkPayC
