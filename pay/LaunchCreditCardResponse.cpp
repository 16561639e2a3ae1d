/*
 * Turns the helper entries of a credit-card answer into scripts, using the application secret from
 * FunctionDefine, or an empty one when there is no instance.
 */
#include "pay/LaunchCreditCardResponse.h"

#include "net/AESTool.h"
#include "pay/FunctionDefine.h"

namespace NetWorkPayC {

std::vector<NetWork::JavaScript> LaunchCreditCardResponse::Data::HelperToJavaScript() const {
  auto fd = FunctionDefine::Instance;
  return HelperToJavaScript(fd ? fd->payCenterAppSecret : std::string());
}

std::vector<NetWork::JavaScript> LaunchCreditCardResponse::Data::HelperToJavaScript(
    const std::string& appSecret) const {
  std::vector<NetWork::JavaScript> out;
  for (const auto& h : helpers) {
    if (h.sub_string.empty() || h.content.empty()) continue;
    size_t hash = h.content.find('#');
    // Exactly one '#' is accepted: "iv#data" splits into "iv" and "data", while "data" and "a#b#c"
    // are skipped without stopping the loop.
    if (hash == std::string::npos || h.content.find('#', hash + 1) != std::string::npos) continue;
    NetWork::AESTool aes(appSecret, h.content.substr(0, hash));
    auto script = aes.Decipher(h.content.substr(hash + 1));
    if (!script) continue;
    out.push_back(NetWork::JavaScript{h.sub_string, *script});
  }
  return out;
}

}  // namespace NetWorkPayC
