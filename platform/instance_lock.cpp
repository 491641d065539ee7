/*
 * Takes a non-blocking exclusive flock on a per-user lock file and keeps its descriptor open in
 * fd_ until Release or destruction, so the lock lasts as long as the object.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace orimo {

InstanceLock::InstanceLock(std::string name) : name_(std::move(name)) {}

InstanceLock::~InstanceLock() { Release(); }

std::string InstanceLock::LockPath(const std::string& name) {
  // The runtime folder is used only when set, non-empty and an existing folder; otherwise the uid
  // suffix keeps users sharing a temporary folder apart.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
    return std::string(runtime) + "/" + name;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = tmp && *tmp ? tmp : "/tmp";
  return folder + "/" + name + "-" + std::to_string(::getuid());
}

bool InstanceLock::Acquire() {
  // A repeated call by the holder succeeds without opening the file again.
  if (fd_ >= 0) return true;
  int fd = ::open(LockPath(name_).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void InstanceLock::Release() {
  // Does nothing when not held, so the destructor after an explicit Release closes nothing twice.
  if (fd_ < 0) return;
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace orimo
