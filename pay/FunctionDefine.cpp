#include "pay/FunctionDefine.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Debug.h"
#include "engine/Permission.h"
#include "engine/Prefs.h"
#include "net/DebugLog.h"
#include "net/RandomCenter.h"
#include "net/ServerTimeTool.h"

namespace NetWorkPayC {

using NetWork::DebugLog;

void FunctionDefine::_Awake() {
  for (const auto& p : permissionStr)
    if (!HasUserAuthorizedPermission(p)) RequestUserPermission(p);

  auto now = std::chrono::system_clock::now().time_since_epoch();
  NetWork::ServerTimeTool::Set(static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));

  if (!settingsPath.empty()) LoadSettings(settingsPath);

  userId = Engine::Prefs::GetInt(UserIdKey, 0);
  if (userId == 0) {
    userId = NetWork::RandomCenter::Instance().GetIntRange(10000, 50000);
    Engine::Prefs::SetInt(UserIdKey, userId);
    Engine::Prefs::Save();
  }
}

bool FunctionDefine::HasUserAuthorizedPermission(const std::string& permission) {
  return Engine::Permission::HasUserAuthorizedPermission(permission);
}
void FunctionDefine::RequestUserPermission(const std::string& permission) {
  Engine::Permission::RequestUserPermission(permission);
}

bool FunctionDefine::LoadSettings(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    DebugLog::LogError("FunctionDefine: settings file cannot be read: " + path.string());
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    DebugLog::LogError("FunctionDefine: settings file is not a JSON object: " + path.string());
    return false;
  }
  struct TextKey {
    const char* name;
    std::string* field;
  };
  struct FlagKey {
    const char* name;
    bool* field;
  };
  const TextKey texts[] = {{"payCenterUrl", &payCenterUrl},
                           {"payCenterAppKey", &payCenterAppKey},
                           {"payCenterAppSecret", &payCenterAppSecret},
                           {"messageEncryptKey", &messageEncryptKey},
                           {"authKey", &authKey},
                           {"buildCode", &buildCode},
                           {"serverEmail", &serverEmail}};
  const FlagKey flags[] = {{"isOpenMessageEncrypt", &isOpenMessageEncrypt}, {"isPayCenter", &isPayCenter}};
  // Check every key first, so a bad file changes nothing.
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const auto& t : texts)
      if (key == t.name) {
        known = true;
        if (!value.is_string()) {
          DebugLog::LogError("FunctionDefine: setting " + key + " must be a text");
          return false;
        }
      }
    for (const auto& f : flags)
      if (key == f.name) {
        known = true;
        if (!value.is_boolean()) {
          DebugLog::LogError("FunctionDefine: setting " + key + " must be true or false");
          return false;
        }
      }
    if (!known) DebugLog::LogWarning("FunctionDefine: unknown setting " + key + " ignored");
  }
  for (const auto& t : texts)
    if (j.contains(t.name)) *t.field = j[t.name].get<std::string>();
  for (const auto& f : flags)
    if (j.contains(f.name)) *f.field = j[f.name].get<bool>();
  // The root is joined with "/api" and "/api/v1".
  while (!payCenterUrl.empty() && payCenterUrl.back() == '/') payCenterUrl.pop_back();
  DebugLog::Log("FunctionDefine: settings read from " + path.string());
  return true;
}

std::optional<std::filesystem::path> FunctionDefine::FindSettingsFile(const std::string& commandLinePath) {
  if (!commandLinePath.empty()) return std::filesystem::path(commandLinePath);
  std::filesystem::path dir;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    dir = x;
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    dir = std::filesystem::path(h) / ".config";
  } else {
    return std::nullopt;
  }
  auto file = dir / "korvane-cubes" / "settings.json";
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return file;
  return std::nullopt;
}

void FunctionDefine::OnChargeSucc(const Commodity& commodity) { chargeSuccessCallBackParams1.Invoke(commodity); }

void FunctionDefine::OnChargeFailed(const Commodity& commodity, std::optional<int> /*errorCode*/,
                                    const std::string& /*errorMsg*/, bool /*isCallBack*/) {
  Engine::Debug::Log("OnChargeFailed commondity id = {0}", commodity.id);
  chargeFailCallBackParams1.Invoke(commodity);
}

}  // namespace NetWorkPayC
