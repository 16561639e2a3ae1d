#pragma once
// Identity-verification status attached to some charge answers.

#include <string>

#include "net/JsonRecord.h"

namespace NetWork {

struct KycInfo {
  std::string kyc_level;
  int status = 0;
  int need_kyc = 0;
  std::string token;
  int kyc_source = 0;
  bool is_artificial = false;
};
KORVANE_JSON_RECORD(KycInfo, kyc_level, status, need_kyc, token, kyc_source, is_artificial)

}  // namespace NetWork
