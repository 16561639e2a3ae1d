// korvane-sandbox: the local payment centre and backend, stand-alone.
//
//   korvane-sandbox --port N --db FILE --settings-out FILE [--profile full|parts] [--order-ttl S]
//                   [--backend] [--encrypt] [--test-control]
//
// Writes the deployment settings that point the game at it (korvane-cubes --settings FILE) and
// serves on 127.0.0.1 until interrupted.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/sandbox/SandboxServer.h"
#include "tools/sandbox/TestCards.h"

namespace {

// Turns the command line into one set of options, starts a sandbox server from it and then idles
// until SIGINT or SIGTERM sets a flag. The settings file and the printed addresses are made from
// the running server, so both come after a successful start. Exit status 2 means a bad command
// line, 1 a failed start or settings file, and 0 the help text or a normal stop.
const char* kUsage =
    "usage: korvane-sandbox --db FILE [--port N] [--settings-out FILE] [options]\n"
    "\n"
    "  --port N             listen on 127.0.0.1:N (0 or absent: a free port, printed at start)\n"
    "  --db FILE            orders and the sandbox's secrets (SQLite; made on first start, mode 0600)\n"
    "  --settings-out FILE  write the game's deployment settings here (mode 0600)\n"
    "  --profile NAME       full (the default): a launch sent again with the same app_order_id gets\n"
    "                       its first order, orders can be asked after by app_order_id, unpaid\n"
    "                       orders expire; parts: only what the payment protocol promises (every\n"
    "                       launch makes an order, queries by order_no only, nothing expires)\n"
    "  --order-ttl S        full profile: an order still unpaid S seconds after it was made fails\n"
    "                       (default 1800; 0: never)\n"
    "  --backend            the settings choose the game's backend instead of the payment centre\n"
    "  --encrypt            the settings switch sealed backend request bodies on\n"
    "  --test-control       serve the /sandbox/ control endpoints (faults, request counts)\n"
    "  --web-root DIR       also serve the game's web build from DIR under /game/ (same origin)\n"
    "  --help               this text\n";

// The handler only sets this flag, because printing or stopping a server is not allowed inside a
// signal handler; the loop at the end of main does the real work.
volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

}  // namespace

int main(int argc, char** argv) {
  Korvane::Sandbox::SandboxOptions options;
  std::string settingsOut;
  bool backend = false;
  bool encrypt = false;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the option's value and moves i past it. In the chain below it
    // runs only after the name has matched, so with "--db" as the last word it returns false, no
    // branch is taken, and the final else reports the option.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--port" && value(v)) {
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      // A leftover character ("80x" stops at "x") or a number out of range is refused; one too big
      // for long comes back as LONG_MAX and fails the upper bound.
      if (!end || *end || port < 0 || port > 65535) {
        std::fprintf(stderr, "korvane-sandbox: --port takes 0 to 65535, not '%s'\n\n%s", v.c_str(), kUsage);
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (a == "--profile" && value(v)) {
      auto profile = Korvane::Sandbox::ProfileFromName(v);
      if (!profile) {
        std::fprintf(stderr, "korvane-sandbox: --profile takes full or parts, not '%s'\n\n%s", v.c_str(), kUsage);
        return 2;
      }
      options.profile = *profile;
    } else if (a == "--order-ttl" && value(v)) {
      char* end = nullptr;
      long long ttl = std::strtoll(v.c_str(), &end, 10);
      // The empty text needs its own test: strtoll reads it as 0 with nothing left over, which
      // would quietly mean "never expire". The upper bound is ten years, 315360000 seconds.
      if (!end || *end || v.empty() || ttl < 0 || ttl > 10LL * 365 * 24 * 3600) {
        std::fprintf(stderr, "korvane-sandbox: --order-ttl takes seconds (0 or more), not '%s'\n\n%s", v.c_str(),
                     kUsage);
        return 2;
      }
      options.orderTtlSeconds = ttl;
    } else if (a == "--db" && value(v)) {
      options.dbPath = v;
    } else if (a == "--settings-out" && value(v)) {
      settingsOut = v;
    } else if (a == "--backend") {
      backend = true;
    } else if (a == "--encrypt") {
      encrypt = true;
    } else if (a == "--web-root" && value(v)) {
      options.webRoot = v;
    } else if (a == "--test-control") {
      options.testControl = true;
    } else {
      std::fprintf(stderr, "korvane-sandbox: unknown or incomplete option '%s'\n\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  // Checked after the loop, so the options may come in any order.
  if (options.dbPath.empty()) {
    std::fprintf(stderr, "korvane-sandbox: --db FILE is required\n\n%s", kUsage);
    return 2;
  }
  // Set before the server is constructed from options; the same two flags also shape the settings
  // file below.
  options.webBackend = backend;
  options.webEncrypt = encrypt;
  options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };

  // A peer that goes away mid-answer must not end the process.
  signal(SIGPIPE, SIG_IGN);
  // Installed before the start, so a signal during it is remembered and ends the wait loop at
  // once. The zeroed flags leave out SA_RESTART, so a signal taken by this thread cuts the sleep
  // short; otherwise the flag is seen within 200 ms.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  Korvane::Sandbox::SandboxServer server(options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "korvane-sandbox: %s\n", error.c_str());
    return 1;
  }
  // DeploymentSettings is passed the opposite of --backend, so without that option the settings
  // choose the payment centre.
  if (!settingsOut.empty() &&
      !Korvane::Sandbox::SandboxServer::WriteSettingsFile(settingsOut, server.DeploymentSettings(!backend, encrypt),
                                                          error)) {
    std::fprintf(stderr, "korvane-sandbox: %s\n", error.c_str());
    return 1;
  }
  std::printf("korvane-sandbox: serving %s (payment centre %s/api/v1, backend %s/api), profile %s\n",
              server.root().c_str(), server.root().c_str(), server.root().c_str(),
              Korvane::Sandbox::ProfileName(options.profile));
  if (!options.webRoot.empty()) std::printf("korvane-sandbox: the game in a browser: %s/game/\n", server.root().c_str());
  if (!settingsOut.empty()) std::printf("korvane-sandbox: settings written to %s\n", settingsOut.c_str());
  std::printf("korvane-sandbox: test cards:\n");
  for (const auto& c : Korvane::Sandbox::TestCards::All())
    std::printf("  %s  %s (%s)\n", c.number.c_str(), c.label.c_str(), Korvane::Sandbox::TestCards::StepOf(c.outcome));
  // Output to a pipe or file is held in a buffer, and a program waiting to read the chosen port
  // would see nothing while the loop below runs.
  std::fflush(stdout);

  while (!gStop) usleep(200 * 1000);
  server.Stop();
  return 0;
}
