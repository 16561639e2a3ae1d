#pragma once
// The folder of static files korvane-sandbox serves beside its payment API with --web-root: the
// game's web build, so the page and the payment server share one origin. Only regular files
// inside the folder are served: a path with "..", a hidden name or a backslash is refused, and so
// is anything a symbolic link takes outside the folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace httplib {
class Server;
}

namespace Korvane::Sandbox {

class WebRoot {
 public:
  // Files beyond this are not read into memory (the game's largest, its wasm, is a few MB).
  static constexpr std::uintmax_t kMaxFileBytes = 64u << 20;
  // The deployment settings the page reads, beside its files.
  static constexpr const char* kSettingsName = "korvane-settings.json";

  // False with `error` when `dir` is not a folder.
  bool Open(const std::string& dir, std::string& error);
  const std::filesystem::path& folder() const { return root_; }

  // The file a request path (below the mount point, already percent-decoded) names, or none. A
  // folder, or the empty path, names its index.html.
  std::optional<std::filesystem::path> Resolve(const std::string& path) const;
  static std::string ContentType(const std::filesystem::path& file);

  // Serves the folder under `prefix` ("/game/"); `prefix` without its slash redirects there.
  // `settingsJson` answers kSettingsName.
  void Mount(httplib::Server& server, const std::string& prefix, std::function<std::string()> settingsJson) const;

 private:
  std::filesystem::path root_;  // canonical
};

}  // namespace Korvane::Sandbox
