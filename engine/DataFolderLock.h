#pragma once
// One game at a time in a data folder. Each game keeps its saved state in memory and writes it
// whole, so two games in one folder would each overwrite the other's coins and purchase
// journal: a paid order could vanish. The lock is an advisory lock (flock) on a small file in
// the folder, held for as long as this object lives; the kernel lets go of it when the process
// ends however it ends, so a crash never leaves the folder locked.

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace Engine {

class DataFolderLock {
 public:
  static constexpr const char* FileName = "korvane-cubes.lock";

  enum class Outcome {
    Held,         // this process has the folder
    InUse,        // another process holds it
    Unavailable,  // no lock could be taken (a folder that cannot be written, no locking there)
  };

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock on `dir` (made when missing) without waiting. `why` says what went wrong
  // for InUse and Unavailable, naming the folder (and the other game's process when known).
  Outcome Acquire(const std::filesystem::path& dir, std::string& why);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace Engine
