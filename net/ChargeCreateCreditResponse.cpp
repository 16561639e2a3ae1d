/*
 * Works out the channel name and a short error text from a charge answer.
 */
#include "net/ChargeCreateCreditResponse.h"

namespace NetWork {

std::string ChargeCreateCreditResponse::Data::ChannelName() {
  if (!_channel.empty()) return _channel;
  if (!channelNameCache.empty()) return channelNameCache;
  // "card_x_17" gives "card_x"; an id without "_" or starting with it gives "".
  size_t first = order_id.find('_');
  if (first != std::string::npos && first >= 1) {
    channelNameCache = order_id.substr(0, order_id.rfind('_'));
    return channelNameCache;
  }
  return {};
}

std::string ChargeCreateCreditResponse::Data::ErrorEx() const {
  if (!error_code) return {};
  if (*error_code == 400) return "Fail";
  return error;
}

}  // namespace NetWork
