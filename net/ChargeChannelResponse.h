#pragma once
// The charge channels the backend offers.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/ChargeChannel.h"
#include "net/Response.h"

namespace NetWork {

class ChargeChannelResponse : public Response {
 public:
  std::vector<ChargeChannel> data;
  std::string ToJson() const override;
};
KORVANE_JSON_RESPONSE(ChargeChannelResponse, data)

}  // namespace NetWork
