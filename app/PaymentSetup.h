#pragma once
// Where the game's payment settings come from: the settings file given with --settings or found
// in the user's config folder, or, when no file names a server, the built-in payment sandbox,
// started on a free loopback port with its orders and secrets in the data folder. The sandbox
// serves from its own threads; the game reaches it only over HTTP, like any server.

#include <memory>
#include <string>

#include "pay/FunctionDefine.h"

namespace Korvane::Sandbox {
class SandboxServer;
}

namespace Korvane::App {

class PaymentSetup {
 public:
  PaymentSetup();
  ~PaymentSetup();
  PaymentSetup(const PaymentSetup&) = delete;
  PaymentSetup& operator=(const PaymentSetup&) = delete;

  // False with `error` (naming the file and the key, never a value) when the settings file is
  // bad or missing though given. A sandbox that cannot start (its data folder cannot be written)
  // leaves the payments without a server and logs a warning.
  bool Prepare(const std::string& settingsFlag, const std::string& dataDir, std::string& error);
  // Stops the sandbox, if it runs; safe to call twice.
  void Stop();

  const NetWorkPayC::DeploymentSettings& settings() const { return settings_; }
  bool sandboxRunning() const { return sandbox_ != nullptr; }
  // The sandbox's database in the data folder.
  static std::string SandboxDatabase(const std::string& dataDir);

 private:
  NetWorkPayC::DeploymentSettings settings_;
  std::unique_ptr<Sandbox::SandboxServer> sandbox_;
};

}  // namespace Korvane::App
