/*
 * Turns resource paths into assets read from one root folder and cached by type and path. A path
 * first goes through BelowRoot, whose normalised result is both the cache key and the file's place
 * under the root. On a cache miss the file is read and passed to the type's loader, and only a
 * non-null result is remembered, so a failed load is tried again at the next request. The root and
 * the cache share one static store without a lock, and changing the root empties the cache.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/Debug.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// An asset loaded only through LoadShared has just the weak pointer, so its entry can outlive it
// and Get then gives null.
struct Entry {
  std::shared_ptr<const void> kept;  // Load: for the rest of the run
  std::weak_ptr<const void> held;    // LoadShared: while someone holds it
  std::shared_ptr<const void> Get() const { return kept ? kept : held.lock(); }
};

// The type is part of the key because assets are stored as void pointers: the casts in the header
// are right only if an entry is found under the type that made it.
struct Store {
  std::optional<fs::path> root;  // none: the default
  std::map<std::pair<std::type_index, std::string>, Entry> cache;
};

Store& State() {
  static Store s;
  return s;
}

// /proc/self/exe is a Linux link; where it cannot be read the result is empty and DefaultRoot
// skips both folders it derives from it.
fs::path ExecutableDir() {
  // Where the running binary lives; without it the default falls back to ./resources.
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : exe.parent_path();
}

// `path` made relative to the root, or none when it would lead outside it (absolute paths,
// "..", embedded NULs); asset paths may come from data files, so they are never trusted.
std::optional<fs::path> BelowRoot(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  fs::path p{std::string(path)};
  if (p.has_root_name() || p.has_root_directory()) return std::nullopt;
  // Normalising first folds inner dots, so "Data/x/../SO" becomes "Data/SO" and passes, while
  // "Data/../../x" becomes "../x" and is refused below.
  fs::path n = p.lexically_normal();
  if (!n.empty() && *n.begin() == "..") return std::nullopt;
  // The root itself becomes an empty path: List accepts it, Open refuses it as naming no resource.
  if (n == ".") n.clear();
  return n;
}

bool ReadFile(const fs::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream buf;
  buf << in.rdbuf();
  // Only the input stream is checked: inserting an empty file sets the fail bit on `buf`, yet an
  // empty file counts as read, with empty text.
  if (in.bad()) return false;
  out = std::move(buf).str();
  return true;
}

// Reads root/rel+ext into `file`; false with the warning or error line when it cannot.
bool Open(std::string_view path, std::string_view ext, ResourceFile& file) {
  auto rel = BelowRoot(path);
  if (!rel) {
    Debug::LogError("Resources: '{0}' is outside the resource folder; not loaded", path);
    return false;
  }
  file.path = rel->generic_string();
  // A trailing slash survives normalising, so "Data/SO/" has no file name and stops here.
  if (file.path.empty() || !rel->has_filename()) {
    Debug::LogWarning("Resources: '{0}' names no resource", path);
    return false;
  }
  file.name = rel->filename().string();
  // The extension is appended, not substituted, so a dot in the name is kept: "Level1.5" reads
  // "Level1.5.json".
  file.fullPath = Resources::Root() / (rel->string() + std::string(ext));
  std::error_code ec;
  if (!fs::is_regular_file(file.fullPath, ec)) {
    Debug::LogWarning("Resources: '{0}' not found ({1})", file.path, file.fullPath.string());
    return false;
  }
  if (!ReadFile(file.fullPath, file.text)) {
    Debug::LogWarning("Resources: '{0}' could not be read ({1})", file.path, file.fullPath.string());
    return false;
  }
  return true;
}

}  // namespace

void Resources::SetRoot(const fs::path& dir) {
  Store& s = State();
  if (dir.empty()) {
    s.root.reset();
  } else {
    s.root = dir;
  }
  // Assets of the old folder must not answer for the new one.
  s.cache.clear();
}

fs::path Resources::Root() {
  Store& s = State();
  if (s.root) return *s.root;
  return DefaultRoot(ExecutableDir());
}

fs::path Resources::DefaultRoot(const fs::path& executableDir) {
  std::error_code ec;
  if (!executableDir.empty()) {
    // A build folder (which links the source tree's resources there), then an installed game.
    fs::path beside = executableDir / "resources";
    if (fs::is_directory(beside, ec)) return beside;
    // From /opt/game/bin this gives /opt/game/share plus the game's folder; normalising removes
    // the "..".
    fs::path installed = (executableDir / ".." / "share" / "korvane-cubes").lexically_normal();
    if (fs::is_directory(installed, ec)) return installed;
  }
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("resources") : cwd / "resources";
}

std::optional<std::string> Resources::LoadText(std::string_view path, std::string_view ext) {
  ResourceFile file;
  if (!Open(path, ext, file)) return std::nullopt;
  return std::move(file.text);
}

std::shared_ptr<const void> Resources::FindCached(std::type_index type, std::string_view path) {
  auto rel = BelowRoot(path);
  if (!rel) return nullptr;
  Store& s = State();
  auto it = s.cache.find({type, rel->generic_string()});
  return it == s.cache.end() ? nullptr : it->second.Get();
}

// A path outside the root skips the cache and falls through to Open, which logs the error.
std::shared_ptr<const void> Resources::LoadCached(std::type_index type, std::string_view path, std::string_view ext,
                                                  Loader loader, bool keep) {
  auto rel = BelowRoot(path);
  Store& s = State();
  if (rel) {
    auto it = s.cache.find({type, rel->generic_string()});
    if (it != s.cache.end()) {
      if (auto asset = it->second.Get()) {
        // An asset first loaded shared is pinned here by a later Load, so both callers have the
        // same object.
        if (keep) it->second.kept = asset;
        return asset;
      }
    }
  }
  ResourceFile file;
  if (!Open(path, ext, file)) return nullptr;
  std::shared_ptr<const void> asset;
  try {
    asset = loader(file);
  } catch (const std::exception& e) {
    Debug::LogError("Resources: loading '{0}' failed: {1}", file.path, e.what());
    return nullptr;
  } catch (...) {
    Debug::LogError("Resources: loading '{0}' failed", file.path);
    return nullptr;
  }
  if (!asset) {
    Debug::LogWarning("Resources: '{0}' could not be loaded ({1})", file.path, file.fullPath.string());
    return nullptr;
  }
  // Open built file.path from the same normalised path as the lookup key, so an expired entry is
  // reused rather than doubled. The sweep below cannot drop this entry, because `asset` still
  // holds it.
  Entry& e = s.cache[{type, file.path}];
  e.held = asset;
  if (keep) e.kept = asset;
  // Entries of assets let go pile up over a long run; sweep them now and then.
  if (!keep && s.cache.size() % 64 == 0)
    std::erase_if(s.cache, [](const auto& kv) { return !kv.second.kept && kv.second.held.expired(); });
  return asset;
}

std::vector<std::string> Resources::List(std::string_view folder, std::string_view ext) {
  std::vector<std::string> names;  // file names without the extension
  auto rel = BelowRoot(folder);
  if (!rel) {
    Debug::LogError("Resources: '{0}' is outside the resource folder; not loaded", folder);
    return names;
  }
  fs::path dir = Root() / *rel;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    Debug::LogWarning("Resources: folder '{0}' not found ({1})", rel->generic_string(), dir.string());
    return names;
  }
  // A failed step sets `ec` and ends the loop; the names found so far are still returned, after a
  // warning.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code lets one entry whose type cannot be read be skipped without ending the
    // listing.
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    std::string fileName = it->path().filename().string();
    // A file called exactly ".json" is skipped, since its name would be empty.
    if (fileName.size() <= ext.size() || !fileName.ends_with(ext)) continue;
    std::string name = fileName.substr(0, fileName.size() - ext.size());
    if (name == "." || name == "..") continue;  // "..json" would name the folder itself
    names.push_back(std::move(name));
  }
  if (ec) Debug::LogWarning("Resources: folder '{0}' could not be listed: {1}", rel->generic_string(), ec.message());
  // Directory order is unspecified, so sorting makes it repeatable. The comparison is by
  // character: "Level10" comes before "Level2".
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::shared_ptr<const void>> Resources::LoadAllCached(std::type_index type, std::string_view folder,
                                                                  std::string_view ext, Loader loader) {
  std::vector<std::shared_ptr<const void>> out;
  auto rel = BelowRoot(folder);
  if (!rel) {
    Debug::LogError("Resources: '{0}' is outside the resource folder; not loaded", folder);
    return out;
  }
  for (const std::string& name : List(folder, ext)) {
    std::string path = (*rel / name).generic_string();
    // `keep` is left at its default, so these assets stay cached like those from Load.
    if (auto asset = LoadCached(type, path, ext, loader)) {
      out.push_back(std::move(asset));
    } else {
      Debug::LogWarning("Resources: skipped '{0}' in '{1}'", path, rel->generic_string());
    }
  }
  return out;
}

// The root stays as set. Weak references go too, so a later load makes a second object even while
// someone holds the first.
void Resources::UnloadAll() { State().cache.clear(); }

// Counts entries whose asset is still alive, which can be fewer than the cache holds until a
// sweep.
size_t Resources::cachedCount() {
  const Store& s = State();
  return static_cast<size_t>(
      std::count_if(s.cache.begin(), s.cache.end(), [](const auto& kv) { return kv.second.Get() != nullptr; }));
}

}  // namespace Engine
