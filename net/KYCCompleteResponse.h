#pragma once
// The verdict on a submitted identity verification.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class KYCCompleteResponse : public Response {
 public:
  struct Data {
    int status = 0;
    int kyc_status = 0;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(KYCCompleteResponse::Data, status, kyc_status)
KORVANE_JSON_RESPONSE(KYCCompleteResponse, data)

}  // namespace NetWork
