#include "engine/AssetCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "engine/Debug.h"

namespace Engine {

namespace fs = std::filesystem;

namespace {

// The file: this line, the version's length and bytes, then entries, each its key's length and
// bytes, its size, the checksum of its bytes and the bytes. Numbers are 64-bit little-endian
// (the machines the game runs on).
constexpr char kMagic[] = "KORVANE-ASSETS 1\n";
constexpr size_t kMagicSize = sizeof(kMagic) - 1;
// Keys are short names; anything longer is a damaged file.
constexpr uint64_t kMaxKey = 4096;

uint64_t Checksum(const unsigned char* p, size_t n) {
  // FNV-1a over 8-byte words (and the tail by bytes): quick, and any flipped bit shows.
  uint64_t h = 14695981039346656037ull;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h ^ n;
}

bool ReadAt(int fd, void* out, size_t n, uint64_t at) {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    ssize_t got = ::pread(fd, p, n, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<size_t>(got);
    at += static_cast<uint64_t>(got);
  }
  return true;
}

bool WriteAll(int fd, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (n > 0) {
    ssize_t put = ::write(fd, p, n);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    p += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

void PutU64(std::string& out, uint64_t v) { out.append(reinterpret_cast<const char*>(&v), 8); }

}  // namespace

AssetCache::Handle::~Handle() {
  if (fd >= 0) ::close(fd);
}

AssetCache::~AssetCache() { Close(); }

namespace {
std::atomic<AssetCache*> g_shared{nullptr};
}

AssetCache& AssetCache::Shared() {
  static AssetCache cache;
  AssetCache* other = g_shared.load(std::memory_order_acquire);
  return other ? *other : cache;
}

AssetCache* AssetCache::SetShared(AssetCache* cache) { return g_shared.exchange(cache); }

bool AssetCache::Open(const fs::path& file, const std::string& version) {
  Close();
  std::lock_guard<std::mutex> lock(mutex_);
  file_ = file;
  version_ = version;
  index_.clear();
  if (version.empty()) return false;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto handle = std::make_shared<Handle>(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const auto size = static_cast<uint64_t>(st.st_size);
  char magic[kMagicSize];
  uint64_t versionSize = 0;
  if (!ReadAt(fd, magic, kMagicSize, 0) || std::memcmp(magic, kMagic, kMagicSize) != 0 ||
      !ReadAt(fd, &versionSize, 8, kMagicSize) || versionSize != version.size())
    return false;
  std::string written(versionSize, '\0');
  if (!ReadAt(fd, written.data(), written.size(), kMagicSize + 8) || written != version) return false;
  // The index: every whole entry, up to the first that does not make sense.
  std::map<std::string, Entry> index;
  uint64_t at = kMagicSize + 8 + versionSize;
  while (at < size) {
    uint64_t keySize = 0;
    if (!ReadAt(fd, &keySize, 8, at) || keySize == 0 || keySize > kMaxKey) break;
    std::string key(keySize, '\0');
    Entry e;
    if (!ReadAt(fd, key.data(), keySize, at + 8) || !ReadAt(fd, &e.size, 8, at + 8 + keySize) ||
        !ReadAt(fd, &e.checksum, 8, at + 16 + keySize))
      break;
    e.offset = at + 24 + keySize;
    if (e.size > size || e.offset > size - e.size) break;  // cut short
    index[key] = e;
    at = e.offset + e.size;
  }
  index_ = std::move(index);
  handle_ = std::move(handle);
  // Entries after a damaged one would never be found: the next save writes the file anew.
  tailDamaged_ = at != size;
  return true;
}

void AssetCache::Close() {
  if (!isOpen()) return;
  if (std::string why = Save(); !why.empty()) Debug::LogWarning("Assets: cannot keep the made assets: {0}", why);
  std::lock_guard<std::mutex> lock(mutex_);
  handle_.reset();
  index_.clear();
  fresh_.clear();
  freshBytes_ = 0;
  version_.clear();
}

bool AssetCache::isOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !version_.empty();
}

void AssetCache::Claim(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++claims_[key];
}

std::vector<std::string> AssetCache::ClaimedTwice() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [key, n] : claims_)
    if (n > 1) out.push_back(key);
  return out;
}

bool AssetCache::Usable(const std::string& key) const {
  auto it = claims_.find(key);
  return !version_.empty() && it != claims_.end() && it->second == 1;
}

bool AssetCache::Has(const std::string& key) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return Usable(key) && (fresh_.count(key) > 0 || index_.count(key) > 0);
}

bool AssetCache::ReadEntry(const Handle& h, const Entry& e, std::vector<unsigned char>& out) {
  out.resize(e.size);
  return ReadAt(h.fd, out.data(), out.size(), e.offset) && Checksum(out.data(), out.size()) == e.checksum;
}

bool AssetCache::ReadBytes(const std::string& key, std::vector<unsigned char>& out) {
  std::shared_ptr<const Handle> handle;
  Entry e;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Usable(key)) return false;
    if (auto f = fresh_.find(key); f != fresh_.end()) {
      out = *f->second;
      return true;
    }
    auto it = index_.find(key);
    if (it == index_.end() || !handle_) return false;
    e = it->second;
    handle = handle_;
  }
  // Read outside the lock: a save may swap the file meanwhile; this one stays open for us.
  if (ReadEntry(*handle, e, out)) return true;
  // Damaged: forgotten, so it is made and kept again (a later entry of a key wins when the file
  // is next read).
  std::lock_guard<std::mutex> lock(mutex_);
  if (auto it = index_.find(key); it != index_.end() && it->second.offset == e.offset) index_.erase(it);
  return false;
}

void AssetCache::AddBytes(const std::string& key, const void* data, size_t n) {
  if (key.empty() || key.size() > kMaxKey) return;
  auto bytes = std::make_shared<std::vector<unsigned char>>(static_cast<const unsigned char*>(data),
                                                            static_cast<const unsigned char*>(data) + n);
  std::lock_guard<std::mutex> lock(mutex_);
  if (!Usable(key) || index_.count(key) > 0) return;
  auto [it, fresh] = fresh_.try_emplace(key, nullptr);
  if (!fresh) return;
  it->second = std::move(bytes);
  freshBytes_ += n;
}

size_t AssetCache::unsavedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return freshBytes_;
}

std::string AssetCache::Save() {
  std::lock_guard<std::mutex> one(saving_);
  // What to write, taken under the lock; the writing itself is done without it.
  std::shared_ptr<const Handle> current;
  std::map<std::string, Entry> old;
  std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> fresh;
  std::string version;
  fs::path file;
  bool append = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (version_.empty() || fresh_.empty()) return {};
    current = handle_;
    append = current && !tailDamaged_;
    if (!append) old = index_;
    fresh = fresh_;
    version = version_;
    file = file_;
  }
  std::error_code ec;
  std::map<std::string, Entry> written;
  auto entries = [&](int fd, uint64_t at) {
    bool ok = true;
    auto put = [&](const std::string& key, const std::vector<unsigned char>& bytes, uint64_t checksum) {
      std::string head;
      PutU64(head, key.size());
      head += key;
      PutU64(head, bytes.size());
      PutU64(head, checksum);
      ok = ok && WriteAll(fd, head.data(), head.size()) && WriteAll(fd, bytes.data(), bytes.size());
      written[key] = {at + head.size(), bytes.size(), checksum};
      at += head.size() + bytes.size();
    };
    // Written anew: the old file's entries that still read back whole come first.
    std::vector<unsigned char> buffer;
    for (const auto& [key, e] : old)
      if (current && ReadEntry(*current, e, buffer)) put(key, buffer, e.checksum);
    for (const auto& [key, bytes] : fresh)
      if (!written.count(key)) put(key, *bytes, Checksum(bytes->data(), bytes->size()));
    return ok && ::fsync(fd) == 0;
  };
  std::shared_ptr<const Handle> next = current;
  if (append) {
    // The file is this build's: the new entries go on its end. A crash may cut the last one
    // short, which the next start leaves out.
    struct stat st {};
    int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    Handle appending(fd);
    if (::fstat(fd, &st) != 0 || !entries(fd, static_cast<uint64_t>(st.st_size))) {
      // Whatever part of it got there is past the entries the index knows, and harmless.
      return std::strerror(errno ? errno : EIO);
    }
  } else {
    // A new file, written beside the old and renamed over it.
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    auto handle = std::make_shared<Handle>(fd);
    std::string head(kMagic, kMagicSize);
    PutU64(head, version.size());
    head += version;
    if (!WriteAll(fd, head.data(), head.size()) || !entries(fd, head.size()) ||
        ::rename(tmp.c_str(), file.c_str()) != 0) {
      int err = errno ? errno : EIO;
      fs::remove(tmp, ec);
      return std::strerror(err);
    }
    next = std::move(handle);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (version_ != version || file_ != file) return {};  // closed or moved meanwhile
  handle_ = std::move(next);
  if (!append) index_.clear(), tailDamaged_ = false;
  for (auto& [key, e] : written) index_[key] = e;
  // What was added while we wrote stays for the next save.
  for (const auto& [key, bytes] : fresh) {
    auto it = fresh_.find(key);
    if (it != fresh_.end() && it->second == bytes) {
      freshBytes_ -= bytes->size();
      fresh_.erase(it);
    }
  }
  return {};
}

}  // namespace Engine
