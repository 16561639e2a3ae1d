#include "app/PaymentSetup.h"

#include <filesystem>

#include "engine/Debug.h"
#include "tools/sandbox/SandboxServer.h"

namespace Korvane::App {

PaymentSetup::PaymentSetup() = default;
PaymentSetup::~PaymentSetup() { Stop(); }

std::string PaymentSetup::SandboxDatabase(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "payment-sandbox.db").string();
}

bool PaymentSetup::Prepare(const std::string& settingsFlag, const std::string& dataDir, std::string& error) {
  settings_ = {};
  const auto file = NetWorkPayC::FunctionDefine::FindSettingsFile(settingsFlag);
  if (file) {
    if (!NetWorkPayC::FunctionDefine::ReadSettingsFile(*file, settings_, error)) return false;
    Engine::Debug::Log("Payments: settings read from {0}", file->string());
    // A file that names its server has the last word.
    if (!settings_.payCenterUrl.empty()) return true;
  }

  Sandbox::SandboxOptions options;
  options.dbPath = SandboxDatabase(dataDir);
  sandbox_ = std::make_unique<Sandbox::SandboxServer>(options);
  std::string why;
  if (!sandbox_->Start(why)) {
    // Not the player's fault like a bad settings file: the game plays on, purchases fail as such.
    Engine::Debug::LogWarning("Payments: the built-in payment sandbox cannot start ({0}); purchases are off", why);
    sandbox_.reset();
    return true;
  }
  // The sandbox's root and keys; the payment mode and the rest stay as a settings file gave them
  // (the payment centre when there is none).
  const auto& keys = sandbox_->secrets();
  settings_.payCenterUrl = sandbox_->root();
  settings_.payCenterAppKey = keys.appKey;
  settings_.payCenterAppSecret = keys.appSecret;
  settings_.authKey = keys.authKey;
  settings_.messageEncryptKey = keys.messageEncryptKey;
  if (!file) settings_.isPayCenter = true;
  if (settings_.buildCode.empty()) settings_.buildCode = "sandbox";
  if (settings_.serverEmail.empty()) settings_.serverEmail = "support@korvane.invalid";
  settings_.isTestMode = true;
  Engine::Debug::Log("Payments: test mode, the built-in payment sandbox serves at {0} (nothing is charged)",
                     sandbox_->root());
  return true;
}

void PaymentSetup::Stop() {
  if (!sandbox_) return;
  sandbox_->Stop();
  sandbox_.reset();
}

}  // namespace Korvane::App
