/*
 * Serves a folder of static files through GET routes on an httplib server. Open fixes the real
 * path of the folder, Resolve turns the rest of a request path into a file beneath it or into
 * nothing, and the handler that Mount registers reads that file whole and sends it. One name is
 * answered from a callback instead of the disk. Open has to succeed before Mount, because the
 * handler keeps a copy of the object as it was then.
 */
#include "tools/sandbox/WebRoot.h"

#include <httplib.h>

#include <fstream>
#include <sstream>
#include <vector>

namespace Korvane::Sandbox {

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so /srv/web2 is not inside /srv/web though the text begins
// alike. Both paths must already be canonical.
bool Inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), q = p.begin();
  for (; r != root.end(); ++r, ++q)
    if (q == p.end() || *r != *q) return false;
  return true;
}

bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return static_cast<bool>(in) || in.eof();
}

}  // namespace

bool WebRoot::Open(const std::string& dir, std::string& error) {
  std::error_code ec;
  fs::path canonical = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(canonical, ec)) {
    error = "--web-root " + dir + " is not a folder";
    return false;
  }
  // Set only on success; until then Resolve finds nothing.
  root_ = canonical;
  return true;
}

std::optional<fs::path> WebRoot::Resolve(const std::string& path) const {
  if (root_.empty()) return std::nullopt;
  fs::path relative;
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    // Stepping past the end stops the loop after the last part. For "a/b", `at` goes 0, 2, 4.
    at = slash == std::string::npos ? path.size() + 1 : slash + 1;
    if (part.empty()) continue;
    // Dot names cover "..", "." and hidden files; a backslash or NUL is no name of ours.
    if (part[0] == '.' || part.find_first_of(std::string("\\\0:", 3)) != std::string::npos) return std::nullopt;
    relative /= part;
  }
  std::error_code ec;
  // Links are followed before the Inside check, so one that leads out of the folder is refused. An
  // empty path gives the root itself, and so its index.html.
  fs::path file = fs::canonical(root_ / relative, ec);
  if (ec || !Inside(root_, file)) return std::nullopt;
  if (fs::is_directory(file, ec)) {
    // The index may itself be a link, hence the second check.
    file = fs::canonical(file / "index.html", ec);
    if (ec || !Inside(root_, file)) return std::nullopt;
  }
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file;
}

std::string WebRoot::ContentType(const fs::path& file) {
  static const std::vector<std::pair<std::string, std::string>> kTypes{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".css", "text/css; charset=utf-8"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
  };
  // The match is case-sensitive: ".PNG" falls through to the default.
  std::string ext = file.extension().string();
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

void WebRoot::Mount(httplib::Server& server, const std::string& prefix,
                    std::function<std::string()> settingsJson) const {
  // "/game/" gives "/game", which redirects so that relative links resolve within the folder; "/"
  // stays as it is and needs no redirect.
  std::string bare = prefix.size() > 1 && prefix.back() == '/' ? prefix.substr(0, prefix.size() - 1) : prefix;
  if (bare != prefix)
    server.Get(bare, [prefix](const httplib::Request&, httplib::Response& res) { res.set_redirect(prefix, 301); });
  WebRoot self = *this;
  server.Get(prefix + "(.*)", [self, settingsJson](const httplib::Request& req, httplib::Response& res) {
    const std::string rest = req.matches.size() > 1 ? req.matches[1].str() : std::string();
    res.set_header("X-Content-Type-Options", "nosniff");
    // Tested before the disk, so the callback wins over a file of the same name.
    if (rest == kSettingsName && settingsJson) {
      res.set_header("Cache-Control", "no-store");
      res.set_content(settingsJson(), "application/json");
      return;
    }
    std::optional<fs::path> file = self.Resolve(rest);
    std::error_code ec;
    std::string body;
    // The size is checked before reading, so an oversized file is never loaded.
    if (!file || fs::file_size(*file, ec) > kMaxFileBytes || ec || !ReadFile(*file, body)) {
      res.status = 404;  // the sandbox's error page says the rest
      return;
    }
    // The page checks for a newer build at every load; the files are small beside a round trip.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(std::move(body), ContentType(*file).c_str());
  });
}

}  // namespace Korvane::Sandbox
