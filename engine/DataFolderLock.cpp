#include "engine/DataFolderLock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

namespace fs = std::filesystem;

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the only descriptor of the open file lets go of the lock
  fd_ = -1;
}

DataFolderLock::Outcome DataFolderLock::Acquire(const fs::path& dir, std::string& why) {
  Release();
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path file = dir / FileName;
  // Close-on-exec: a browser or helper the game starts must not keep the folder locked after
  // the game has gone. No following a link someone left in its place.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    why = fmt::format("cannot lock the data folder {0} ({1})", dir.string(), std::strerror(errno));
    return Outcome::Unavailable;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      // The holder wrote its process id there; a game that is just starting may not have yet.
      char buf[32] = {};
      ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
      std::string pid = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
      pid.erase(pid.find_last_not_of(" \n") + 1);
      ::close(fd);
      why = pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos
                ? fmt::format("another korvane-cubes is using the data folder {0}", dir.string())
                : fmt::format("another korvane-cubes (process {0}) is using the data folder {1}", pid, dir.string());
      return Outcome::InUse;
    }
    ::close(fd);
    why = fmt::format("cannot lock the data folder {0} ({1})", dir.string(), std::strerror(err));
    return Outcome::Unavailable;
  }
  // Who holds it, for the message a second game gives.
  std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) == 0) {
    ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;  // only a courtesy for the message above
  }
  fd_ = fd;
  return Outcome::Held;
}

}  // namespace Engine
