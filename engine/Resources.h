#pragma once
// The resource store: assets read by path from the resources folder ("Data/SO/Level12" is
// Data/SO/Level12.json under the root). The engine knows no asset types; a type is loadable
// when it provides
//   static std::shared_ptr<T> LoadFromResource(const Engine::ResourceFile& file);
// (none when the text does not make a valid asset) and, optionally,
//   static constexpr std::string_view kResourceExtension = ".png";   // ".json" otherwise
// Loaded assets are cached per type and path and shared read-only: Load keeps them for the rest
// of the run, LoadShared only while someone holds them (a level record, read when it is played
// and let go after). Either way one path gives one record at a time. Main thread only.

#include <concepts>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Engine {

// What a loader gets: the resource path as asked for ("Data/SO/Level12"), the asset's name
// (the file's stem, "Level12"), the file on disk and its contents.
struct ResourceFile {
  std::string path;
  std::string name;
  std::filesystem::path fullPath;
  std::string text;
};

template <class T>
concept LoadableResource = requires(const ResourceFile& f) {
  { T::LoadFromResource(f) } -> std::convertible_to<std::shared_ptr<const T>>;
};

template <class T>
constexpr std::string_view ResourceExtension() {
  if constexpr (requires { T::kResourceExtension; }) {
    return std::string_view(T::kResourceExtension);
  } else {
    return ".json";
  }
}

class Resources {
 public:
  // Where assets are read from; an empty path goes back to the default. Clears the cache.
  static void SetRoot(const std::filesystem::path& dir);
  static std::filesystem::path Root();
  // "resources" next to the executable when that folder exists, else ../share/korvane-cubes
  // beside the executable's folder (an installed game), else ./resources.
  static std::filesystem::path DefaultRoot(const std::filesystem::path& executableDir);

  // The contents of root/path+ext; none (with a warning) when missing, none (with an error)
  // for a path that leaves the root.
  static std::optional<std::string> LoadText(std::string_view path, std::string_view ext = ".json");

  template <LoadableResource T>
  static std::shared_ptr<const T> Load(std::string_view path) {
    return std::static_pointer_cast<const T>(LoadCached(typeid(T), path, ResourceExtension<T>(), &Make<T>));
  }

  // Like Load, but the cache lets the asset go once nobody holds it any more.
  template <LoadableResource T>
  static std::shared_ptr<const T> LoadShared(std::string_view path) {
    return std::static_pointer_cast<const T>(
        LoadCached(typeid(T), path, ResourceExtension<T>(), &Make<T>, /*keep=*/false));
  }

  // The asset at `path` if it is loaded and held now; never reads a file.
  template <LoadableResource T>
  static std::shared_ptr<const T> Find(std::string_view path) {
    return std::static_pointer_cast<const T>(FindCached(typeid(T), path));
  }

  // The names (file stems) of the loadable files directly in `folder`, in file-name order,
  // without reading them; empty with a warning when the folder is not there.
  static std::vector<std::string> List(std::string_view folder, std::string_view ext = ".json");

  // Every loadable file directly in `folder`, in file-name order; files that fail to load are
  // left out with a warning.
  template <LoadableResource T>
  static std::vector<std::shared_ptr<const T>> LoadAll(std::string_view folder) {
    std::vector<std::shared_ptr<const T>> out;
    for (auto& p : LoadAllCached(typeid(T), folder, ResourceExtension<T>(), &Make<T>))
      out.push_back(std::static_pointer_cast<const T>(p));
    return out;
  }

  // Drops every cached asset; holders keep theirs, the next Load reads the file again.
  static void UnloadAll();
  static size_t cachedCount();

 private:
  using Loader = std::shared_ptr<const void> (*)(const ResourceFile&);
  template <class T>
  static std::shared_ptr<const void> Make(const ResourceFile& f) {
    std::shared_ptr<const T> p = T::LoadFromResource(f);
    return p;
  }
  static std::shared_ptr<const void> LoadCached(std::type_index type, std::string_view path, std::string_view ext,
                                                Loader loader, bool keep = true);
  static std::shared_ptr<const void> FindCached(std::type_index type, std::string_view path);
  static std::vector<std::shared_ptr<const void>> LoadAllCached(std::type_index type, std::string_view folder,
                                                                std::string_view ext, Loader loader);
};

}  // namespace Engine
