/*
 * A plain record embedded in another answer's data; fields absent from the JSON keep the zero,
 * false or empty defaults below.
 */
#pragma once
// The optional identity-verification offer attached to an order answer.

#include <optional>
#include <string>
#include <vector>

#include "net/JsonRecord.h"

namespace NetWork {

struct KYCOptionalInfoData {
  std::string token;
  std::string kyc_level;
  int status = 0;
  int need_kyc = 0;
  int reward_bonus = 0;
  int kyc_type = 0;
  int kyc_source = 0;
  bool is_artificial = false;
  int kyc_trigger_source = 0;
  int real_certification = 0;
  int need_certification = 0;
};
// A field missing from this list is neither read nor written, so extend both together.
KORVANE_JSON_RECORD(KYCOptionalInfoData, token, kyc_level, status, need_kyc, reward_bonus, kyc_type, kyc_source,
                    is_artificial, kyc_trigger_source, real_certification, need_certification)

}  // namespace NetWork
