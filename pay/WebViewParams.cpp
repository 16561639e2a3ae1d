/*
 * Works out a checkout's channel name, whether an address ends it, and which script an address
 * gets. Both address questions go through Holds, a plain case-sensitive substring search.
 */
#include "pay/WebViewParams.h"

#include <algorithm>

namespace NetWorkPayC {

namespace {

bool Holds(const std::string& url, const std::string& fragment) {
  return !fragment.empty() && url.find(fragment) != std::string::npos;
}

}  // namespace

std::string WebViewParams::ChannelName() {
  if (!channel.empty()) return channel;
  size_t first = order_id.find('_');
  // Order id "ab_12_7" gives "ab_12"; "_7" begins with the separator, so channel stays empty.
  if (first != std::string::npos && first >= 1) channel = order_id.substr(0, order_id.rfind('_'));
  return channel;
}

bool WebViewParams::IsEndUrl(const std::string& url) const {
  return std::any_of(sub_string.begin(), sub_string.end(), [&](const std::string& f) { return Holds(url, f); });
}

const NetWork::JavaScript* WebViewParams::ScriptFor(const std::string& url) const {
  auto it = std::find_if(javascripts.begin(), javascripts.end(),
                         [&](const NetWork::JavaScript& js) { return Holds(url, js.sub_string); });
  return it == javascripts.end() ? nullptr : &*it;
}

}  // namespace NetWorkPayC
