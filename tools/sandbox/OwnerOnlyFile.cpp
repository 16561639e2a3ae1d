#include "tools/sandbox/OwnerOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Korvane::Sandbox {

int OpenOwnerOnlyFile(const std::string& path, std::string& error) {
  // O_EXCL makes a new file or fails, whatever a link there points at.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ELOOP ? path + " is a symbolic link; the sandbox does not write through one"
                           : "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a plain file";
    return -1;
  }
  ::fchmod(fd, 0600);  // also one that was there before
  return fd;
}

}  // namespace Korvane::Sandbox
