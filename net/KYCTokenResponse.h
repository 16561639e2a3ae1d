/*
 * Takes the token from the answer's data member; when it is absent the string stays empty and
 * parsing still succeeds.
 */
#pragma once
// An identity-verification token.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/Response.h"

namespace NetWork {

class KYCTokenResponse : public Response {
 public:
  struct Data {
    int status = 0;
    std::string token;
  };

  Data data;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(KYCTokenResponse::Data, status, token)
KORVANE_JSON_RESPONSE(KYCTokenResponse, data)

}  // namespace NetWork
