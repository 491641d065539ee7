#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace orimo::test {

// The file systems photos sit on outside the computer: cards, sticks, external drives.
enum class Medium { Fat32, ExFat, Ntfs };

const char* MediumName(Medium medium);

// A small image of `medium`, made with Debian's mkfs tools and mounted through FUSE as a desktop
// would (fusefat, exfat-fuse on a loop device, ntfs-3g), for the object's lifetime; unmounted
// and its loop device let go however the test ends.
class MountedMedium {
 public:
  explicit MountedMedium(Medium medium, int megabytes = 64);
  ~MountedMedium();
  MountedMedium(const MountedMedium&) = delete;
  MountedMedium& operator=(const MountedMedium&) = delete;

  bool mounted() const { return mounted_; }
  // Why it could not be mounted (a tool missing, no /dev/fuse, not allowed).
  const std::string& whyNot() const { return whyNot_; }
  Medium medium() const { return medium_; }
  const std::string& path() const { return mountPoint_; }
  std::string operator/(const std::string& name) const { return mountPoint_ + "/" + name; }

 private:
  Medium medium_;
  TempDir work_;
  std::string image_, mountPoint_, loop_;
  bool mounted_ = false;
  std::string whyNot_;
};

// Runs a program to its end; its exit status, -1 when it could not run. Output into `output`.
int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace orimo::test

#define MOUNT_OR_SKIP(m)                                                                         \
  if (!(m).mounted()) GTEST_SKIP() << "cannot mount " << orimo::test::MediumName((m).medium()) \
                                   << " here: " << (m).whyNot()
