// The single-instance lock: one running copy per settings folder.
#pragma once

#include <string>

namespace hotaru {

class InstanceLock {
 public:
  // Tries to take the lock file in the folder (creating the folder). Held until destruction.
  explicit InstanceLock(const std::string& folder);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process holds the lock.
  bool HeldElsewhere() const { return heldElsewhere_; }
  // True when this object holds the lock. Neither held here nor elsewhere: the lock file could
  // not be made (Problem() says why), and the game must not run unlocked.
  bool Held() const { return fd_ >= 0; }
  const std::string& Problem() const { return problem_; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
  std::string problem_;
};

}  // namespace hotaru
