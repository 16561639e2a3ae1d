#pragma once
// The payment channels open to the player.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "net/ChargeChannel.h"
#include "net/Response.h"

namespace NetWork {

class ChargeChannelPayCResponse : public Response {
 public:
  struct Data {
    std::vector<std::string> white_list;
    std::map<std::string, std::vector<std::string>> channel_list;
  };

  Data data;
  // One channel per key of channel_list, only the name filled.
  std::vector<ChargeChannel> ToChargeChannels() const;
  std::string ToJson() const override;
};
KORVANE_JSON_RECORD(ChargeChannelPayCResponse::Data, white_list, channel_list)
KORVANE_JSON_RESPONSE(ChargeChannelPayCResponse, data)

}  // namespace NetWork
