#pragma once
// What the game makes by code as it runs (painted art, synthesised sounds), kept in one file in
// the data folder between runs, so that a second start makes none of it again. An entry is
// found by a key that says what it is ("texture/cube_star/128x128"); the file by the build that
// wrote it: a file of another build (or a damaged one) is left unused and written anew, so art
// changed in code never comes back from an old cache. An entry whose bytes do not match their
// checksum reads as missing.
//
// Safe from any thread: the painters and synthesisers on background threads read and add too.
// Saving writes a temporary file, flushes it and renames it over the old one, so a crash
// leaves the old cache or the new, never half of one; the readers are not held up meanwhile.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

class AssetCache {
 public:
  AssetCache() = default;
  ~AssetCache();
  AssetCache(const AssetCache&) = delete;
  AssetCache& operator=(const AssetCache&) = delete;

  // The one the game's assets use; closed (reads nothing, keeps nothing) until opened.
  static AssetCache& Shared();
  // Puts another in its place (a test's, standing for the next run); none puts the game's back.
  // Returns the one it replaced.
  static AssetCache* SetShared(AssetCache* cache);

  // Reads the index of `file`, made by the build named `version` (empty: no caching). False
  // when the file could not be used (absent, another build's, damaged); it is written anew on
  // the next Save either way.
  bool Open(const std::filesystem::path& file, const std::string& version);
  // Saves what is new and stops using the file.
  void Close();
  bool isOpen() const;

  // Says that something of this key is made in this run. A key claimed twice (two different
  // things made under one name) is never read or kept from then on, lest one come back as the
  // other; Read and Add take only keys claimed once. Works whether or not the cache is open.
  void Claim(const std::string& key);
  // The keys claimed more than once.
  std::vector<std::string> ClaimedTwice() const;

  // The entry's bytes into `out` (as many Ts as they make); false when there is none, it does
  // not fit T, or its bytes are damaged.
  template <class T>
  bool Read(const std::string& key, std::vector<T>& out) {
    std::vector<unsigned char> bytes;
    if (!ReadBytes(key, bytes) || bytes.size() % sizeof(T) != 0) return false;
    out.resize(bytes.size() / sizeof(T));
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return true;
  }
  template <class T>
  void Add(const std::string& key, const std::vector<T>& data) {
    AddBytes(key, data.data(), data.size() * sizeof(T));
  }
  bool Has(const std::string& key) const;

  // Writes the file when something was added since it was last written. Empty on success (or
  // nothing to do), else why not; the new entries are kept for the next try.
  std::string Save();
  // Bytes added and not yet written.
  size_t unsavedBytes() const;
  const std::filesystem::path& file() const { return file_; }

 private:
  struct Entry {
    uint64_t offset = 0;  // of the bytes, in the file
    uint64_t size = 0;
    uint64_t checksum = 0;
  };
  // An open file; closed when the last reader or saver lets go of it.
  struct Handle {
    int fd = -1;
    explicit Handle(int f) : fd(f) {}
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
  };
  bool Usable(const std::string& key) const;  // with mutex_ held
  bool ReadBytes(const std::string& key, std::vector<unsigned char>& out);
  void AddBytes(const std::string& key, const void* data, size_t n);
  static bool ReadEntry(const Handle& h, const Entry& e, std::vector<unsigned char>& out);

  mutable std::mutex mutex_;
  std::mutex saving_;  // one save at a time
  std::filesystem::path file_;
  std::string version_;
  std::shared_ptr<const Handle> handle_;  // the file the index describes
  std::map<std::string, Entry> index_;
  std::map<std::string, std::shared_ptr<const std::vector<unsigned char>>> fresh_;  // not in the file yet
  size_t freshBytes_ = 0;
  bool tailDamaged_ = false;
  std::map<std::string, int> claims_;
};

}  // namespace Engine
