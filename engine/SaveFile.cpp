/*
 * Writes and reads whole files through POSIX descriptors, handing failures back as text or as an
 * outcome. Both writers push their bytes through one loop and flush them before closing; both
 * readers share one open step and one bounded read loop. The functions share no state: each call
 * opens and closes its own descriptor.
 */
#include "engine/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Engine::SaveFile {

namespace fs = std::filesystem;

namespace {
std::string ErrnoText(int err) { return std::strerror(err); }

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
  fs::path out = p;
  out += suffix;
  return out;
}

// Empty on success.
std::string WriteAll(int fd, const std::string& text) {
  // A write may take fewer bytes than offered, so the loop goes on from where it stopped: 4 of 10
  // bytes taken leaves 6 to write from offset 4.
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoText(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}

// Makes a new name in the folder durable.
void SyncFolder(const fs::path& path) {
  // A bare file name has no parent part; its folder is then the working directory.
  fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

ReadOutcome OpenForReading(const fs::path& path, int& fd, std::string& why) {
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return ReadOutcome::Read;
  // No file there (a missing folder on the way counts too): nothing saved yet.
  if (errno == ENOENT || errno == ENOTDIR) return ReadOutcome::Missing;
  why = ErrnoText(errno);
  return ReadOutcome::Unreadable;
}

ReadOutcome ReadFrom(int fd, std::uintmax_t limit, std::string& text, std::string& why) {
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = ErrnoText(errno);
      return ReadOutcome::Unreadable;
    }
    if (n == 0) return ReadOutcome::Read;
    text.append(buf, static_cast<size_t>(n));
    // Checked after each chunk, so a text of exactly `limit` bytes passes and one byte more is
    // refused.
    if (text.size() > limit) return ReadOutcome::TooLarge;
  }
}
}  // namespace

std::string WriteAtomically(const fs::path& path, const std::string& text) {
  std::error_code ec;
  // The error is not looked at here: if the folder could not be made, the open below fails and
  // gives the reason.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  fs::path tmp = WithSuffix(path, ".tmp");
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoText(errno);
  std::string why = WriteAll(fd, text);
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (why.empty() && ::fsync(fd) != 0) why = ErrnoText(errno);
  if (!why.empty()) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return why;
  }
  if (::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
    why = ErrnoText(errno);
    ::unlink(tmp.c_str());
    return why;
  }
  SyncFolder(path);
  return {};
}

std::string Append(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return ErrnoText(errno);
  struct stat st {};
  // An empty file is taken as newly made; only then is the folder flushed too, after the text.
  const bool made = ::fstat(fd, &st) == 0 && st.st_size == 0;
  std::string why = WriteAll(fd, text);
  if (why.empty() && ::fsync(fd) != 0) why = ErrnoText(errno);
  if (::close(fd) != 0 && why.empty()) why = ErrnoText(errno);
  if (why.empty() && made) SyncFolder(path);
  return why;
}

ReadOutcome Read(const fs::path& path, std::uintmax_t limit, std::string& text, std::string& why) {
  text.clear();
  int fd = -1;
  ReadOutcome opened = OpenForReading(path, fd, why);
  if (opened != ReadOutcome::Read) return opened;
  ReadOutcome out = ReadFrom(fd, limit, text, why);
  ::close(fd);
  return out;
}

ReadOutcome ReadTail(const fs::path& path, std::uintmax_t limit, std::string& text, bool& cut, std::string& why) {
  text.clear();
  cut = false;
  int fd = -1;
  ReadOutcome opened = OpenForReading(path, fd, why);
  if (opened != ReadOutcome::Read) return opened;
  struct stat st {};
  // A 1000-byte file with a limit of 300 is read from offset 700. If the size or the seek fails,
  // reading starts at the beginning.
  if (::fstat(fd, &st) == 0 && static_cast<std::uintmax_t>(st.st_size) > limit) {
    cut = ::lseek(fd, static_cast<off_t>(static_cast<std::uintmax_t>(st.st_size) - limit), SEEK_SET) >= 0;
  }
  ReadOutcome out = ReadFrom(fd, limit, text, why);
  ::close(fd);
  // A file that grew while it was read: its newest part is what counts.
  if (out == ReadOutcome::TooLarge) {
    // With a limit of 300 and 310 bytes read, the first 10 go.
    text.erase(0, text.size() - static_cast<size_t>(limit));
    cut = true;
    out = ReadOutcome::Read;
  }
  return out;
}

}  // namespace Engine::SaveFile
