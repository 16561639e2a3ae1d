#pragma once
// Saved key/value settings (level, coins, sound switches, ...) in one JSON file in the data
// folder. Saving writes a temporary file, flushes it to disk and renames it over the old one,
// so a crash never leaves half a file. A file that cannot be read is kept aside as
// "<file>.corrupt" with an error line, and play starts from defaults.
// Values set during a frame are written when the frame ends.

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace Engine {

class PrefsStore {
 public:
  using Value = std::variant<int, float, std::string>;

  PrefsStore() = default;
  ~PrefsStore();
  // Reads the file (or starts empty); later saves go there. An empty path keeps prefs in memory.
  void Open(const std::filesystem::path& file);
  const std::filesystem::path& file() const { return file_; }

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;
  // The stored value whatever its type; none when absent (for tools that print prefs).
  const Value* Find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  void DeleteKey(const std::string& key);
  void DeleteAll();
  // Writes now; false (with an error line) when the file could not be written.
  bool Save();
  void SaveIfDirty();
  bool dirty() const { return dirty_; }

 private:
  void Set(const std::string& key, Value v);
  std::filesystem::path file_;
  std::map<std::string, Value> values_;
  bool dirty_ = false;
};

// The current world's prefs.
class Prefs {
 public:
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static bool Save();
};

}  // namespace Engine
