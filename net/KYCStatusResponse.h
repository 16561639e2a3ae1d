/*
 * Takes status and level from the answer's data member; a missing status reads as 0, just like one
 * sent as 0.
 */
#pragma once
// The identity-verification state.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class KYCStatusResponse : public Response {
 public:
  struct Data {
    int status = 0;
    std::string kyc_level;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(KYCStatusResponse::Data, status, kyc_level)
KORVANE_JSON_RESPONSE(KYCStatusResponse, data)

}  // namespace NetWork
