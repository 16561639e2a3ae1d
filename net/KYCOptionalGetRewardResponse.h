/*
 * Reads the envelope through Response, then the nested data record.
 */
#pragma once
// The reward for an identity verification.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class KYCOptionalGetRewardResponse : public Response {
 public:
  struct Data {
    int status = 0;
    int reward_bonus = 0;
  };

  Data data;
  std::string ToJson() const override;
};
// The listed names are also the JSON member names, so renaming a field changes what is read.
KORVANE_JSON_RECORD(KYCOptionalGetRewardResponse::Data, status, reward_bonus)
KORVANE_JSON_RESPONSE(KYCOptionalGetRewardResponse, data)

}  // namespace NetWork
