/*
 * Turns the keys of the channel map into a list, in key order because std::map is sorted.
 */
#include "net/ChargeChannelPayCResponse.h"

namespace NetWork {

std::vector<ChargeChannel> ChargeChannelPayCResponse::ToChargeChannels() const {
  std::vector<ChargeChannel> out;
  for (const auto& [name, list] : data.channel_list) out.push_back(ChargeChannel{name, "", ""});
  return out;
}

}  // namespace NetWork
