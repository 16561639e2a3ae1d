#pragma once
// The payment framework's scene object: the deployment settings of both payment clients
// (read from a settings file, never compiled in), the persisted user id, and the two charge
// callback lists through which the game learns how a purchase ended.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "net/ChargeMallResponse.h"
#include "ui/InstanceMonoBase.h"

namespace NetWorkPayC {

// The deployment settings of both payment clients, as a settings file gives them.
struct DeploymentSettings {
  std::string payCenterUrl;
  std::string payCenterAppKey;
  std::string payCenterAppSecret;
  bool isOpenMessageEncrypt = false;
  std::string messageEncryptKey;
  std::string authKey;
  std::string buildCode;
  bool isPayCenter = false;
  std::string serverEmail;
  // Payments go to the built-in sandbox: nothing is charged (the deposit panel says so).
  bool isTestMode = false;
};

// The deployment settings (docs/settings.md) are its own fields, read as fd.payCenterUrl etc.
class FunctionDefine : public Korvane::Utils::InstanceMonoBase<FunctionDefine>, public DeploymentSettings {
 public:
  using Commodity = NetWork::ChargeMallResponse::Commodity;

  static constexpr const char* UserIdKey = "Grimwharf_UserId";
  static inline const std::vector<std::string> permissionStr{"android.permission.READ_PHONE_STATE",
                                                             "android.permission.ACCESS_NETWORK_STATE"};

  // When set before the object wakes, the settings are read from this file then.
  std::string settingsPath;

  int userId = 0;
  Engine::Event<const Commodity&> chargeSuccessCallBackParams1;
  Engine::Event<const Commodity&> chargeFailCallBackParams1;

  void _Awake() override;

  // Reads the settings file; false (with a log line that names no value) when it cannot be
  // read or a key has the wrong type. Keys missing from the file keep their current value.
  bool LoadSettings(const std::filesystem::path& path);
  // Reads a settings file over `out` (keys the file lacks keep their value in `out`). On a bad
  // file returns false with `error` naming the file and the key, never a value, and leaves
  // `out` as it was.
  static bool ReadSettingsFile(const std::filesystem::path& path, DeploymentSettings& out, std::string& error);
  void ApplySettings(const DeploymentSettings& settings);
  DeploymentSettings CurrentSettings() const;
  // The file given on the command line, else $XDG_CONFIG_HOME/korvane-cubes/settings.json
  // (~/.config when unset) if it exists.
  static std::optional<std::filesystem::path> FindSettingsFile(const std::string& commandLinePath);

  void OnChargeSucc(const Commodity& commodity);
  void OnChargeFailed(const Commodity& commodity, std::optional<int> errorCode = std::nullopt,
                      const std::string& errorMsg = "", bool isCallBack = false);
  // The same, for a named order (its order number, or our order id when it has none): the
  // callbacks can ask ConfirmingOrder() which order they hear about, so that an order is
  // credited once however often its success is reported.
  void OnChargeSucc(const Commodity& commodity, const std::string& orderKey);
  // The order whose outcome the callbacks running now report; empty outside them, or when the
  // flow named none.
  const std::string& ConfirmingOrder() const { return confirmingOrder_; }

  // Through the engine's runtime permissions (a desktop grants them without asking).
  static bool HasUserAuthorizedPermission(const std::string& permission);
  static void RequestUserPermission(const std::string& permission);
 private:
  std::string confirmingOrder_;
};

}  // namespace NetWorkPayC
