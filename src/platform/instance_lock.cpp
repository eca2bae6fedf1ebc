/*
 * Takes an exclusive advisory lock on a file in the given folder, so that at most one process
 * holds it; the descriptor, and with it the lock, stays held until destruction.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace hotaru {

// The original's mutex is named "ORLEKASUMIGA10"; the lock file keeps the name.
InstanceLock::InstanceLock(const std::string& folder) {
  std::error_code ec;
  // Failure here is ignored; open then reports the problem.
  std::filesystem::create_directories(folder, ec);
  std::string path = folder + "/ORLEKASUMIGA10.lock";
  // O_CLOEXEC keeps the descriptor, and so the lock, out of programs this process starts by exec.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem_ = "cannot create " + path + ": " + std::strerror(errno);
    return;
  }
  // Non-blocking: another holder gives EWOULDBLOCK at once, recorded as heldElsewhere_ with no
  // problem text, while any other error sets problem_.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    heldElsewhere_ = (errno == EWOULDBLOCK);
    if (!heldElsewhere_) problem_ = "cannot lock " + path + ": " + std::strerror(errno);
    ::close(fd);
    return;
  }
  fd_ = fd;
}

// Only the lock is released; the lock file itself stays in place.
InstanceLock::~InstanceLock() {
  if (fd_ >= 0) {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
  }
}

}  // namespace hotaru
