#include "platform/publish.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/files.h"

namespace orimo {
namespace {

unsigned gMeans = kNamelessFiles | kRenameNoReplace | kHardLinks;

bool Allowed(PublishMeans means) { return (gMeans & means) != 0; }

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a medium answers for a means it does not have (FUSE file systems: EINVAL for the rename
// flag, EPERM for hard links on FAT and exFAT; EOPNOTSUPP for nameless files). Such an answer
// sends the call on to the next means; it never says that the name is taken.
bool NotSupportedHere(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EXDEV;
}

int RenameNoReplaceCall(const char* from, const char* to) {
  if (!Allowed(kRenameNoReplace)) {
    errno = EINVAL;
    return -1;
  }
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 1 /*RENAME_NOREPLACE*/));
#else
  errno = ENOSYS;
  return -1;
#endif
}

int LinkCall(const char* from, const char* to) {
  if (!Allowed(kHardLinks)) {
    errno = EPERM;
    return -1;
  }
  return ::link(from, to);
}

// Links the nameless file `fd` under `to`; a link never replaces.
int LinkNameless(int fd, const std::string& to) {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  int result = ::linkat(AT_FDCWD, self, AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW);
  // Without /proc the nameless file cannot be reached by a path: not supported here.
  if (result != 0 && errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) errno = ENOSYS;
  return result;
}

bool IsEmptyRegularFile(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

bool WriteAllAt(int fd, const char* data, std::size_t size, off_t offset) {
  while (size > 0) {
    ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Deals with a leftover temporary file of `target` that a killed run left. In "never replace"
// mode the temporary file is whole before the target's name is reserved, so an empty reservation
// beside it is a publish cut short between its last two steps: it is completed. Anything else is
// a temporary file that was never published (or a second link to one that was) and goes.
void SettleLeftover(const std::string& target, const std::string& temp, PublishMode mode) {
  if (mode == PublishMode::NeverReplace && IsEmptyRegularFile(target)) ::rename(temp.c_str(), target.c_str());
  ::unlink(temp.c_str());  // after a rename between two links of one file, the temporary name stays
}

// Some media stamp a renamed file with the time of the rename (Debian's FUSE FAT driver): the
// times the file had before are put back.
void KeepTimes(int fd, const struct stat& before) {
  struct stat after {};
  if (::fstat(fd, &after) != 0 || (after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                                   after.st_mtim.tv_nsec == before.st_mtim.tv_nsec))
    return;
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ::futimens(fd, times);
}

}  // namespace

void SetPublishMeansForTests(unsigned means) { gMeans = means; }

std::string TemporaryNameFor(const std::string& target) {
  // The "~" keeps it from ending in an extension or a mark; the dot hides it.
  return FolderOf(target) + "/" + kTempPrefix + BaseName(target) + "~";
}

void FinishInterruptedPublish(const std::string& target) {
  const std::string temp = TemporaryNameFor(target);
  struct stat st {};
  if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) SettleLeftover(target, temp, PublishMode::NeverReplace);
}

PendingFile::PendingFile(std::string target, PublishMode mode, mode_t permissions)
    : target_(std::move(target)), mode_(mode), permissions_(permissions) {
  // 1. A nameless file: nothing of it can be seen, and a kill leaves nothing, until it is linked.
  if (Allowed(kNamelessFiles)) {
    fd_ = ::open(FolderOf(target_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions_);
    if (fd_ >= 0) return;
    // EISDIR comes from kernels that do not know the flag.
    if (!NotSupportedHere(errno) && errno != EISDIR) return;
  }
  // 2. Media without them (FUSE: exFAT, FAT, NTFS, network shares): a hidden temporary name.
  OpenTemporary();
}

PendingFile::~PendingFile() {
  if (!published_) Discard();
  if (fd_ >= 0) ::close(fd_);
}

bool PendingFile::OpenTemporary() {
  temp_ = TemporaryNameFor(target_);
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions_);
    if (fd_ >= 0) return true;
    if (errno != EEXIST) break;
    SettleLeftover(target_, temp_, mode_);
  }
  if (errno == ENAMETOOLONG) {
    // A target name near the limit: a random name, which only loses the cleaning up of leftovers.
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
      char suffix[20];
      std::snprintf(suffix, sizeof suffix, "%016llx~", static_cast<unsigned long long>(random()));
      temp_ = FolderOf(target_) + "/" + kTempPrefix + suffix;
      fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, permissions_);
      if (fd_ >= 0) return true;
      if (errno != EEXIST) break;
    }
  }
  temp_.clear();
  return false;
}

// A nameless file that cannot be linked after all goes over into a temporary file.
bool PendingFile::MoveToTemporary() {
  int nameless = fd_;
  fd_ = -1;
  struct stat st {};
  bool ok = ::fstat(nameless, &st) == 0 && OpenTemporary();
  char buffer[1 << 16];
  for (off_t offset = 0; ok;) {
    ssize_t n = ::pread(nameless, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAllAt(fd_, buffer, static_cast<std::size_t>(n), offset);
    offset += n;
  }
  if (ok) {
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ok = (::fchmod(fd_, st.st_mode & 07777) == 0 || NotSupportedHere(errno)) &&
         (::futimens(fd_, times) == 0 || NotSupportedHere(errno));
  }
  ::close(nameless);
  return ok;
}

PublishResult PendingFile::Publish() {
  if (fd_ < 0 || published_) return PublishResult::Failed;
  PublishResult result;
  const bool wasNameless = temp_.empty();
  bool movedToTemporary = false;
  if (temp_.empty()) {
    if (mode_ == PublishMode::NeverReplace) {
      if (LinkNameless(fd_, target_) == 0) {
        published_ = true;
        publishedWith_ = "nameless file + link";
        return PublishResult::Published;
      }
      if (errno == EEXIST) return PublishResult::NameTaken;
      if (!NotSupportedHere(errno) || !MoveToTemporary()) return PublishResult::Failed;
      movedToTemporary = true;
    } else {
      // A link cannot replace: the whole file gets its temporary name, which a rename then
      // puts over the target in one step. A kill between the two leaves the whole file under
      // its temporary name, which the next write of the target removes.
      const std::string temp = TemporaryNameFor(target_);
      int linked = LinkNameless(fd_, temp);
      if (linked != 0 && errno == EEXIST) {
        SettleLeftover(target_, temp, mode_);
        linked = LinkNameless(fd_, temp);
      }
      if (linked != 0) {
        if (!NotSupportedHere(errno) || !MoveToTemporary()) return PublishResult::Failed;
        movedToTemporary = true;
      } else {
        temp_ = temp;
      }
    }
  }
  result = PublishNamed();
  if (wasNameless && !movedToTemporary) publishedWith_ = "nameless file + link + rename over";
  published_ = result == PublishResult::Published;
  if (!published_) Discard();
  return result;
}

PublishResult PendingFile::PublishNamed() {
  struct stat before {};
  ::fstat(fd_, &before);
  PublishResult result = PublishNamedKeepingNoTimes();
  if (result == PublishResult::Published) KeepTimes(fd_, before);
  return result;
}

PublishResult PendingFile::PublishNamedKeepingNoTimes() {
  const char* temp = temp_.c_str();
  const char* target = target_.c_str();
  if (mode_ == PublishMode::ReplaceWhole) {
    publishedWith_ = "rename over";
    // A read-only file is not replaced, also for root.
    struct stat st {};
    if (::lstat(target, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return PublishResult::Failed;
    return ::rename(temp, target) == 0 ? PublishResult::Published : PublishResult::Failed;
  }

  // 1. One rename that refuses to replace.
  publishedWith_ = "rename without replacing";
  if (RenameNoReplaceCall(temp, target) == 0) return PublishResult::Published;
  if (errno == EEXIST) return PublishResult::NameTaken;
  if (!NotSupportedHere(errno)) return PublishResult::Failed;

  // 2. A hard link cannot replace either; the temporary name is dropped after it.
  publishedWith_ = "hard link";
  if (LinkCall(temp, target) == 0) {
    ::unlink(temp);
    return PublishResult::Published;
  }
  if (errno == EEXIST) return PublishResult::NameTaken;
  if (!NotSupportedHere(errno)) return PublishResult::Failed;

  // 3. Neither (FAT, exFAT): the name is reserved by creating it exclusively, which fails when
  // it is taken in any letter case the medium ignores; the whole file then replaces only that
  // empty reservation. A kill between the two leaves the reservation beside the whole temporary
  // file, which FinishInterruptedPublish completes.
  publishedWith_ = "reservation + rename";
  int reservation = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (reservation < 0) return errno == EEXIST ? PublishResult::NameTaken : PublishResult::Failed;
  ::close(reservation);
  if (::rename(temp, target) == 0) return PublishResult::Published;
  ::unlink(target);
  return PublishResult::Failed;
}

void PendingFile::Discard() {
  // Closed before the unlink: FUSE file systems keep an open file that is unlinked as a hidden
  // ".fuse_hidden" file.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

int PendingFile::ReleaseFd() {
  if (!published_) return -1;
  int fd = fd_;
  fd_ = -1;
  return fd;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  const char* source = from.c_str();
  const char* target = to.c_str();
  // 1. One rename that refuses to replace.
  if (RenameNoReplaceCall(source, target) == 0) return true;
  if (errno == EEXIST || !NotSupportedHere(errno)) return false;

  struct stat st {};
  if (::lstat(source, &st) != 0) return false;
  const bool folder = S_ISDIR(st.st_mode);
  // A mark must not change the file's time, which a later run may date it by.
  auto keepTimes = [&] {
    struct stat after {};
    if (::lstat(target, &after) == 0 && (after.st_mtim.tv_sec != st.st_mtim.tv_sec ||
                                         after.st_mtim.tv_nsec != st.st_mtim.tv_nsec)) {
      struct timespec times[2] = {st.st_atim, st.st_mtim};
      ::utimensat(AT_FDCWD, target, times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
  };
  // 2. A hard link and the old name dropped (files only: folders have no hard links).
  if (!folder) {
    if (LinkCall(source, target) == 0) {
      ::unlink(source);
      return true;
    }
    if (errno == EEXIST || !NotSupportedHere(errno)) return false;
  }
  // 3. The new name reserved exclusively, then replaced by the entry itself: a file takes the
  // place of an empty file, a folder that of an empty folder; a name taken in any case fails.
  int reserved = folder ? ::mkdir(target, 0700) : ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (reserved < 0) return false;
  if (!folder) ::close(reserved);
  if (::rename(source, target) == 0) return keepTimes();
  if (folder) {
    ::rmdir(target);
  } else {
    ::unlink(target);
  }
  return false;
}

WriteBack::~WriteBack() {
  if (flushing_.valid()) flushing_.wait();
  for (int fd : batch_.files) ::close(fd);
}

const WriteBack::Folder& WriteBack::FolderFor(const std::string& path) {
  for (const Folder& folder : batch_.folders)
    if (folder.path == path) return folder;
  // FUSE media (exFAT and FAT sticks, NTFS drives, phones, shares) keep written data in their
  // own daemon, which only a flush of each file reaches; the kernel's file systems are flushed
  // whole, in one go, which costs one journal commit instead of one per file.
  struct statfs fs {};
  const bool perFile = ::statfs(path.c_str(), &fs) != 0 || fs.f_type == 0x65735546 /* FUSE_SUPER_MAGIC */;
  batch_.folders.push_back({path, perFile});
  return batch_.folders.back();
}

void WriteBack::AddFile(int fd, const std::string& folder, long long bytes) {
  if (fd < 0) return;
  ++batch_.count;
  batch_.bytes += bytes;
  if (FolderFor(folder).perFile) {
    batch_.files.push_back(fd);
    return;
  }
  // A large file is started on its way now, so that the disk works while the next files are
  // copied; for small ones that costs more than the one flush at the wait.
  if (bytes >= (1 << 20)) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  ::close(fd);
}

void WriteBack::AddFolder(const std::string& folder) { FolderFor(folder); }

bool WriteBack::Flush(Batch batch) {
  bool ok = true;
  for (int fd : batch.files) {
    // EINVAL: a file that cannot be synchronised (a special file system); nothing to wait for.
    if (::fdatasync(fd) != 0 && errno != EINVAL) ok = false;
    ::close(fd);
  }
  std::vector<dev_t> flushed;
  for (const Folder& folder : batch.folders) {
    int fd = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (folder.perFile) {
      // The names in the folder.
      if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) ok = false;
    } else if (::fstat(fd, &st) == 0 && std::find(flushed.begin(), flushed.end(), st.st_dev) == flushed.end()) {
      if (::syncfs(fd) != 0) ok = false;
      flushed.push_back(st.st_dev);
    }
    ::close(fd);
  }
  return ok;
}

void WriteBack::Begin() {
  const bool earlier = Finish();
  Batch batch = std::move(batch_);
  batch_ = Batch{};
  flushing_ = std::async(std::launch::async, [batch = std::move(batch), earlier]() mutable {
    return Flush(std::move(batch)) && earlier;
  });
}

bool WriteBack::Finish() { return flushing_.valid() ? flushing_.get() : true; }

bool WriteBack::Wait() {
  const bool earlier = Finish();
  Batch batch = std::move(batch_);
  batch_ = Batch{};
  return Flush(std::move(batch)) && earlier;
}

}  // namespace orimo
