/*
 * Parses the offer from the answer's data member, on top of the envelope fields that Response
 * reads.
 */
#pragma once
// The optional identity-verification offer.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class KYCOptionalInfoResponse : public Response {
 public:
  // Has eight fields in common with KYCOptionalInfoData, which adds kyc_trigger_source,
  // real_certification and need_certification.
  struct Data {
    std::string token;
    std::string kyc_level;
    int status = 0;
    int need_kyc = 0;
    int reward_bonus = 0;
    int kyc_type = 0;
    int kyc_source = 0;
    bool is_artificial = false;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(KYCOptionalInfoResponse::Data, token, kyc_level, status, need_kyc, reward_bonus, kyc_type,
                    kyc_source, is_artificial)
KORVANE_JSON_RESPONSE(KYCOptionalInfoResponse, data)

}  // namespace NetWork
