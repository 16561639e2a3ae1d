#pragma once
// The payment objects a checkout needs, as the game scene has them: the settings holder, the
// waiting indicator and both senders (on real HTTP clients), created in the caller's build
// scope. The web checkout panel itself comes from the scene's builder.

#include <memory>
#include <string>

#include "engine/World.h"
#include "net/HttpManager.h"
#include "pay/FunctionDefine.h"
#include "pay/PayCenterManager.h"
#include "pay/WaittingUI.h"
#include "platform/http/CurlHttpClient.h"

namespace KorvaneTest {

struct PaymentSettings {
  std::string root;
  bool isPayCenter = true;
  std::string appKey = "key";
  std::string appSecret = "secret";
  std::string authKey = "auth";
  std::string messageEncryptKey;
};

inline void MakePaymentSenders(Engine::World& world, const PaymentSettings& s) {
  auto& fd = world.CreateGameObject("FunctionDefine").AddComponent<NetWorkPayC::FunctionDefine>();
  fd.payCenterUrl = s.root;
  fd.payCenterAppKey = s.appKey;
  fd.payCenterAppSecret = s.appSecret;
  fd.authKey = s.authKey;
  fd.messageEncryptKey = s.messageEncryptKey;
  fd.isPayCenter = s.isPayCenter;
  world.CreateGameObject("WaittingUI").AddComponent<NetWorkPayC::WaittingUI>();
  world.CreateGameObject("PayCenterManager").AddComponent<NetWorkPayC::PayCenterManager>().client =
      std::make_shared<Platform::CurlHttpClient>();
  world.CreateGameObject("HttpManager").AddComponent<NetWork::HttpManager>().client =
      std::make_shared<Platform::CurlHttpClient>();
}

}  // namespace KorvaneTest
