/*
 * Holds the deployment settings and the player's local id, and passes charge results on to the
 * game's callbacks. At startup _Awake asks for permissions, sets the clock, loads the settings
 * file and then reads or creates the user id. A settings file passes through ReadSettingsFile into
 * a copy, and ApplySettings takes that copy over only when the whole file was accepted, so a bad
 * file leaves the current values standing. OnChargeSucc and OnChargeFailed are the way out to the
 * game, and confirmingOrder_ holds the order in question while success callbacks run.
 */
#include "pay/FunctionDefine.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "engine/Application.h"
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

  // Starts the server time from the device's own clock, in whole seconds since the epoch.
  auto now = std::chrono::system_clock::now().time_since_epoch();
  NetWork::ServerTimeTool::Set(static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now).count()));

  // A file that fails to load is logged and startup goes on with the settings already in place, so
  // the result is not tested here.
  if (!settingsPath.empty()) LoadSettings(settingsPath);

  userId = Engine::Prefs::GetInt(UserIdKey, 0);
  // 0 stands for "no id stored yet". New ids are drawn from 10000 upwards, so a stored one is not
  // mistaken for that and is kept on later starts.
  if (userId == 0) {
    userId = NetWork::RandomCenter::Instance().GetIntRange(10000, 50000);
    Engine::Prefs::SetInt(UserIdKey, userId);
    // Off the main thread: the first order's record (PurchaseJournal::Begin) is written at once,
    // after this save and with this value in it, before any charge goes out.
    Engine::Prefs::SaveInBackground();
  }
}

bool FunctionDefine::HasUserAuthorizedPermission(const std::string& permission) {
  return Engine::Permission::HasUserAuthorizedPermission(permission);
}
void FunctionDefine::RequestUserPermission(const std::string& permission) {
  Engine::Permission::RequestUserPermission(permission);
}

bool FunctionDefine::LoadSettings(const std::filesystem::path& path) {
  // Starting from the current values lets a file name just the keys it wants to change.
  DeploymentSettings settings = CurrentSettings();
  std::string error;
  if (!ReadSettingsFile(path, settings, error)) {
    DebugLog::LogError("FunctionDefine: " + error);
    return false;
  }
  ApplySettings(settings);
  DebugLog::Log("FunctionDefine: settings read from " + path.string());
  return true;
}

namespace {

// Where a parser stopped, as "line L, column C" (the text itself may hold secrets).
std::string PlaceIn(const std::string& text, size_t byte) {
  size_t line = 1, column = 1;
  for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

// All or nothing: `out` supplies the values for keys the file leaves out, and is written only
// after the last check. On false it is unchanged and `error` says why.
bool FunctionDefine::ReadSettingsFile(const std::filesystem::path& path, DeploymentSettings& out, std::string& error) {
  const std::string where = "settings file " + path.string();
  // Tested separately because on some systems a folder can be opened as a stream, and the failure
  // would then show up as bad JSON. The error_code form keeps a failed lookup from throwing.
  if (std::error_code ec; std::filesystem::is_directory(path, ec)) {
    error = where + " is a folder, not a file";
    return false;
  }
  // Binary mode keeps line endings as they are, so the parser's byte position fits the text
  // PlaceIn walks through.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = where + " cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    error = where + " is not valid JSON (" + PlaceIn(text, e.byte) + ")";
    return false;
  } catch (const nlohmann::json::exception& e) {
    // The reader refuses a number too large for a double as out of range, not as a parse error.
    error = where + " is not valid JSON (" + e.what() + ")";
    return false;
  }
  // Valid JSON can also be a list or a bare number, which has no setting names to go by.
  if (!j.is_object()) {
    error = where + " must hold one JSON object of settings";
    return false;
  }
  DeploymentSettings s = out;
  struct TextKey {
    const char* name;
    std::string* field;
  };
  struct FlagKey {
    const char* name;
    bool* field;
  };
  // The pointers lead into the local copy `s`, so a file refused halfway has changed nothing of
  // the caller's. A new setting needs a row in one of these tables, or its key is reported as
  // unknown.
  const TextKey texts[] = {{"payCenterUrl", &s.payCenterUrl},
                           {"payCenterAppKey", &s.payCenterAppKey},
                           {"payCenterAppSecret", &s.payCenterAppSecret},
                           {"messageEncryptKey", &s.messageEncryptKey},
                           {"authKey", &s.authKey},
                           {"buildCode", &s.buildCode},
                           {"serverEmail", &s.serverEmail}};
  const FlagKey flags[] = {{"isOpenMessageEncrypt", &s.isOpenMessageEncrypt}, {"isPayCenter", &s.isPayCenter}};
  for (auto& [key, value] : j.items()) {
    bool known = false;
    for (const auto& t : texts) {
      if (key != t.name) continue;
      known = true;
      // A known key with the wrong type refuses the whole file, null included, whereas an unknown
      // key further down is just logged and skipped.
      if (!value.is_string()) {
        error = where + ": key '" + key + "' must be a text";
        return false;
      }
      *t.field = value.get<std::string>();
    }
    for (const auto& f : flags) {
      if (key != f.name) continue;
      known = true;
      if (!value.is_boolean()) {
        error = where + ": key '" + key + "' must be true or false";
        return false;
      }
      *f.field = value.get<bool>();
    }
    if (!known) DebugLog::LogWarning("FunctionDefine: unknown setting " + key + " ignored");
  }
  // The root is joined with "/api" and "/api/v1".
  while (!s.payCenterUrl.empty() && s.payCenterUrl.back() == '/') s.payCenterUrl.pop_back();
  auto isRoot = [](const std::string& url) {
    for (const char* scheme : {"http://", "https://"}) {
      const size_t n = std::char_traits<char>::length(scheme);
      if (url.size() > n && url.compare(0, n, scheme) == 0) return true;
    }
    return false;
  };
  // An empty address is accepted and means that none is set.
  if (!s.payCenterUrl.empty() && !isRoot(s.payCenterUrl)) {
    error = where + ": key 'payCenterUrl' must be an http:// or https:// address";
    return false;
  }
  // Checked on the merged settings, so a file that just turns encryption on is measured against
  // the key already in place. The size is in bytes, so a character outside ASCII counts more than
  // once. With encryption off, a key of another length passes.
  const size_t keyLength = s.messageEncryptKey.size();
  if (s.isOpenMessageEncrypt && keyLength != 16 && keyLength != 24 && keyLength != 32) {
    error = where + ": key 'messageEncryptKey' must be 16, 24 or 32 characters when isOpenMessageEncrypt is on";
    return false;
  }
  out = s;
  return true;
}

// Assigns the settings base alone; the user id and the callbacks of this object stay untouched.
void FunctionDefine::ApplySettings(const DeploymentSettings& s) { static_cast<DeploymentSettings&>(*this) = s; }

DeploymentSettings FunctionDefine::CurrentSettings() const { return static_cast<const DeploymentSettings&>(*this); }

std::optional<std::filesystem::path> FunctionDefine::FindSettingsFile(const std::string& commandLinePath) {
  // A path given by hand is returned without checking that it exists, so a mistyped one surfaces
  // as a read error instead of quietly falling back to the default file.
  if (!commandLinePath.empty()) return std::filesystem::path(commandLinePath);
  // The saves' rule: a relative XDG_CONFIG_HOME is ignored.
  const std::string dir = Engine::Application::DefaultConfigPath();
  if (dir.empty()) return std::nullopt;
  auto file = std::filesystem::path(dir) / "settings.json";
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return file;
  return std::nullopt;
}

void FunctionDefine::OnChargeSucc(const Commodity& commodity) { chargeSuccessCallBackParams1.Invoke(commodity); }

void FunctionDefine::OnChargeSucc(const Commodity& commodity, const std::string& orderKey) {
  // The previous key is put back afterwards, so calls may nest: if a callback for order A confirms
  // order B, confirmingOrder_ is B during the inner callbacks and A again when they return.
  std::string outer = std::exchange(confirmingOrder_, orderKey);
  chargeSuccessCallBackParams1.Invoke(commodity);
  confirmingOrder_ = std::move(outer);
}

// The callbacks receive the commodity alone; the error code and message are not passed on.
void FunctionDefine::OnChargeFailed(const Commodity& commodity, std::optional<int> /*errorCode*/,
                                    const std::string& /*errorMsg*/, bool /*isCallBack*/) {
  Engine::Debug::Log("OnChargeFailed commondity id = {0}", commodity.id);
  chargeFailCallBackParams1.Invoke(commodity);
}

}  // namespace NetWorkPayC
