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

  // True when another process holds the lock. A folder where no lock file can be made does not
  // stop the game: it then runs unlocked.
  bool HeldElsewhere() const { return heldElsewhere_; }

 private:
  int fd_ = -1;
  bool heldElsewhere_ = false;
};

}  // namespace hotaru
