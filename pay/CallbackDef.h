#pragma once
// The callback shapes the payment framework passes around.

#include <functional>
#include <memory>
#include <string>

#include "net/ChargeMallResponse.h"
#include "net/Response.h"

namespace Engine {
class GameObject;
}

namespace NetWorkPayC {

struct CallbackDef {
  using OnCallBackParams0 = std::function<void()>;
  using OnCallBackParams1 = std::function<void(int)>;
  using OnCallBackParams1_F = std::function<void(float)>;
  using OnCallBackParams2 = std::function<void(Engine::GameObject&)>;
  using OnCallBack1String = std::function<void(const std::string&)>;
  using OnCallBackParams1_Commodity = std::function<void(const NetWork::ChargeMallResponse::Commodity&)>;
  using OnCallBackResp = std::function<std::shared_ptr<NetWork::Response>(const std::string&)>;
  // (path, JSON text) -> response: the shape of the backend's answer parsers.
  using OnCallBackResp2 = std::function<std::shared_ptr<NetWork::Response>(const std::string&, const std::string&)>;
  using OnCallBackParamResp = std::function<void(std::shared_ptr<NetWork::Response>)>;
};

}  // namespace NetWorkPayC
