#include "engine/Prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Debug.h"
#include "engine/World.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {
const char* TypeName(const PrefsStore::Value& v) {
  switch (v.index()) {
    case 0: return "int";
    case 1: return "float";
    default: return "string";
  }
}

// Writes `text` to `path` so that either the old or the new file is there after a crash.
bool WriteAtomically(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  bool ok = ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable.
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
}  // namespace

PrefsStore::~PrefsStore() { SaveIfDirty(); }

void PrefsStore::Open(const fs::path& file) {
  file_ = file;
  values_.clear();
  dirty_ = false;
  if (file_.empty()) return;
  std::error_code ec;
  // A temporary file left by a crash mid-save is never read: the renamed file is the truth.
  fs::path tmp = file_;
  tmp += ".tmp";
  fs::remove(tmp, ec);
  if (!fs::exists(file_, ec)) return;

  std::ifstream in(file_, std::ios::binary);
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j = nlohmann::json::parse(buf.str(), nullptr, false);
  bool ok = !j.is_discarded() && j.is_object();
  if (ok) {
    for (auto& [key, v] : j.items()) {
      if (v.is_number_integer()) {
        auto n = v.get<int64_t>();
        if (n >= INT32_MIN && n <= INT32_MAX) values_[key] = static_cast<int>(n);
        else ok = false;
      } else if (v.is_number_float()) {
        values_[key] = v.get<float>();
      } else if (v.is_string()) {
        values_[key] = v.get<std::string>();
      } else {
        ok = false;
      }
    }
  }
  if (!ok) {
    values_.clear();
    fs::path aside = file_;
    aside += ".corrupt";
    fs::rename(file_, aside, ec);
    Debug::LogError("Prefs: could not read {0}; kept it as {1} and started from defaults", file_.string(),
                    aside.string());
  }
}

int PrefsStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not an int; using {2}", key, TypeName(it->second), def);
  return def;
}

float PrefsStore::GetFloat(const std::string& key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not a float; using {2}", key, TypeName(it->second), def);
  return def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  Debug::LogError("Prefs: '{0}' holds a {1}, not a string; using the default", key, TypeName(it->second));
  return def;
}

void PrefsStore::Set(const std::string& key, Value v) {
  values_[key] = std::move(v);
  dirty_ = true;
}
void PrefsStore::SetInt(const std::string& key, int value) { Set(key, value); }
void PrefsStore::SetFloat(const std::string& key, float value) { Set(key, value); }
void PrefsStore::SetString(const std::string& key, const std::string& value) { Set(key, value); }
bool PrefsStore::HasKey(const std::string& key) const { return values_.count(key) > 0; }
void PrefsStore::DeleteKey(const std::string& key) {
  if (values_.erase(key)) dirty_ = true;
}
void PrefsStore::DeleteAll() {
  values_.clear();
  dirty_ = true;
}

bool PrefsStore::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return true;
  }
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) std::visit([&](auto& x) { j[k] = x; }, v);
  if (!WriteAtomically(file_, j.dump(2))) {
    Debug::LogError("Prefs: could not write {0}", file_.string());
    return false;
  }
  dirty_ = false;
  return true;
}

void PrefsStore::SaveIfDirty() {
  if (dirty_) Save();
}

namespace {
PrefsStore& Current() {
  static PrefsStore memoryOnly;
  World* w = World::Current();
  return w ? w->prefs() : memoryOnly;
}
}  // namespace

int Prefs::GetInt(const std::string& k, int d) { return Current().GetInt(k, d); }
float Prefs::GetFloat(const std::string& k, float d) { return Current().GetFloat(k, d); }
std::string Prefs::GetString(const std::string& k, const std::string& d) { return Current().GetString(k, d); }
void Prefs::SetInt(const std::string& k, int v) { Current().SetInt(k, v); }
void Prefs::SetFloat(const std::string& k, float v) { Current().SetFloat(k, v); }
void Prefs::SetString(const std::string& k, const std::string& v) { Current().SetString(k, v); }
bool Prefs::HasKey(const std::string& k) { return Current().HasKey(k); }
void Prefs::DeleteKey(const std::string& k) { Current().DeleteKey(k); }
void Prefs::DeleteAll() { Current().DeleteAll(); }
bool Prefs::Save() { return Current().Save(); }

}  // namespace Engine
