#include "net/RequestBase.h"

#include "engine/GameObject.h"
#include "net/DebugLog.h"

namespace NetWork {

std::string RequestBase::ParamText(const std::string& key) const {
  std::string text;
  for (const auto& p : Params)
    if (p.key == key) text = p.Text();
  return text;
}

std::string RequestBase::InFlightKey() const {
  std::string order = OrderAskedAbout();
  return order.empty() ? api : api + " " + orderParam + "=" + order;
}

std::string RequestBase::WaitingName() const {
  if (auto* t = waitParentEx.get()) return t->gameObject().name;
  return IndicatorName();
}

std::vector<RequestParam> RequestBase::Sendable(const std::string& logPrefix) const {
  std::vector<RequestParam> out;
  for (const auto& p : Params) {
    if (p.key.empty()) {
      DebugLog::LogError(logPrefix + " api=" + api + " error:Key=null");
    } else if (!p.HasValue()) {
      DebugLog::LogError(logPrefix + " api=" + api + " error:Value=null");
    } else {
      out.push_back(p);
    }
  }
  return out;
}

Platform::HttpRequestData RequestBase::Skeleton(const std::string& apiRoot) const {
  Platform::HttpRequestData r;
  r.timeoutSeconds = timeout;
  r.method = isGet ? Platform::HttpMethod::Get : Platform::HttpMethod::Post;
  r.url = apiRoot + "/" + api;
  return r;
}

}  // namespace NetWork
