/*
 * Builds a file-system image of the chosen kind in a temporary folder, mounts it through FUSE, and
 * runs external programs with their output captured. The constructor checks /dev/fuse and the
 * tools, sizes and formats the image, attaches an exFAT image to a loop device, then mounts it.
 * Any failed step stores a reason in whyNot_ and returns with mounted_ false. The destructor
 * undoes only the steps that succeeded: it unmounts when mounted_ is set and frees the loop device
 * when loop_ is set.
 */
#include "tests/support/mounted_medium.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <vector>

namespace orimo::test {
namespace {

bool OnPath(const std::string& program) {
  // A name with a slash is checked as given; a bare name is looked for only in these four
  // directories, not in the caller's PATH.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
    if (::access((std::string(dir) + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool IsMountPoint(const std::string& path) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, rest;
  // Each line holds a device, a mount point and the rest; getline consumes the rest, so the next
  // read starts on the next line.
  while (mounts >> device >> point && std::getline(mounts, rest))
    if (point == path) return true;
  return false;
}

}  // namespace

const char* MediumName(Medium medium) {
  switch (medium) {
    case Medium::Fat32: return "FAT32 (fusefat)";
    case Medium::ExFat: return "exFAT (exfat-fuse)";
    case Medium::Ntfs: return "NTFS (ntfs-3g)";
  }
  return "?";
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  char outName[] = "/tmp/orimo-run-XXXXXX";
  // Output goes to a temporary file rather than a pipe, so the parent need not read while it waits
  // for the child. Unlinking the file at once makes it disappear when it is closed.
  int out = ::mkstemp(outName);
  if (out < 0) return -1;
  ::unlink(outName);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(out);
    return -1;
  }
  if (child == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Tools such as mkfs live in sbin, which a plain user's PATH may lack.
    std::string path = std::string("/usr/sbin:/sbin:") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (output) {
    output->clear();
    char buffer[4096];
    ::lseek(out, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(out, buffer, sizeof buffer)) > 0;) output->append(buffer, static_cast<std::size_t>(n));
  }
  ::close(out);
  // A child killed by a signal also gives -1, the same as one that could not be started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MountedMedium::MountedMedium(Medium medium, int megabytes) : medium_(medium) {
  image_ = work_ / "medium.img";
  mountPoint_ = work_ / "mnt";
  ::mkdir(mountPoint_.c_str(), 0755);
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    whyNot_ = std::string("/dev/fuse: ") + std::strerror(errno);
    return;
  }
  std::vector<std::string> make, mount;
  switch (medium) {
    case Medium::Fat32:
      make = {"mkfs.vfat", "-F", "32", image_};  // no label: fusefat lists it as an entry
      // fusefat writes times in its own time zone and reads them back as UTC: run it in UTC.
      mount = {"env", "TZ=UTC", "fusefat", "-o", "rw+", image_, mountPoint_};
      break;
    case Medium::ExFat:
      make = {"mkfs.exfat", "-L", "CARD", image_};
      mount = {"mount.exfat-fuse", "", mountPoint_};  // the loop device, below
      break;
    case Medium::Ntfs:
      make = {"mkntfs", "-F", "-q", "-f", "-L", "DRIVE", image_};
      mount = {"ntfs-3g", image_, mountPoint_};
      break;
  }
  // For FAT32 the mounting tool is the third word, behind env and TZ=UTC.
  for (const std::string& tool : {make[0], mount[0] == "env" ? mount[2] : mount[0]}) {
    if (!OnPath(tool)) {
      whyNot_ = tool + " is not installed";
      return;
    }
  }
  { std::ofstream(image_).close(); }
  // The image is created empty and grown to megabytes × 2^20 bytes, so 64 gives 67,108,864 bytes.
  // The shift is done on off_t, so sizes beyond int do not overflow.
  if (::truncate(image_.c_str(), static_cast<off_t>(megabytes) << 20) != 0) {
    whyNot_ = std::string("image: ") + std::strerror(errno);
    return;
  }
  std::string output;
  if (RunProgram(make, &output) != 0) {
    whyNot_ = make[0] + " failed: " + Trimmed(output);
    return;
  }
  if (medium == Medium::ExFat) {
    // exfat-fuse wants a block device.
    if (RunProgram({"losetup", "-f", "--show", image_}, &output) != 0) {
      whyNot_ = "no loop device: " + Trimmed(output);
      return;
    }
    // losetup --show prints the device it chose; with its newline trimmed, that device fills the
    // empty source slot of the mount command.
    loop_ = Trimmed(output);
    mount[1] = loop_;
  }
  // A zero exit alone is not taken as success; the mount point must also appear in the mount
  // table.
  if (RunProgram(mount, &output) != 0 || !IsMountPoint(mountPoint_)) {
    whyNot_ = mount[0] + " failed: " + Trimmed(output);
    return;
  }
  mounted_ = true;
}

MountedMedium::~MountedMedium() {
  if (mounted_) {
    // The FUSE daemon writes back and ends once unmounted; a busy mount is detached instead.
    if (::umount2(mountPoint_.c_str(), 0) != 0) ::umount2(mountPoint_.c_str(), MNT_DETACH);
    // Waits up to 100 × 20 ms, which is two seconds, for the mount to leave the table.
    for (int i = 0; i < 100 && IsMountPoint(mountPoint_); ++i) {
      struct timespec t = {0, 20'000'000};
      ::nanosleep(&t, nullptr);
    }
  }
  if (!loop_.empty()) {
    // The daemon may still hold the device for a moment after the unmount.
    for (int i = 0; i < 50 && RunProgram({"losetup", "-d", loop_}) != 0; ++i) {
      struct timespec t = {0, 20'000'000};
      ::nanosleep(&t, nullptr);
    }
  }
}

}  // namespace orimo::test
