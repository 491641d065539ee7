#include "platform/files.h"

#include "platform/publish.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

namespace orimo {
namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Without O_NONBLOCK a pipe named like a photo would block the run at its open; the callers
// then refuse anything but a regular file.
int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); }

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// What a medium answers for an operation it does not have: FAT keeps no permission bits.
bool NotSupportedHere(int error) { return error == ENOSYS || error == EOPNOTSUPP || error == EPERM || error == EINVAL; }

// Copies all data of `in`, from its start whatever its position, to `out` from its position: in
// the kernel where it can, else through a buffer (across devices, from FUSE media). `copied`
// counts the bytes.
bool CopyData(int in, int out, long long& copied) {
  copied = 0;
  off_t from = 0;
  bool kernel = true;
  for (;;) {
    if (kernel) {
      ssize_t n = ::copy_file_range(in, &from, out, nullptr, 1 << 30, 0);
      if (n > 0) {
        copied += n;
        continue;
      }
      if (n == 0) return true;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
      kernel = false;  // nothing was copied by the failed call; go on by hand from here
    }
    char buffer[1 << 16];
    ssize_t n = ::pread(in, buffer, sizeof buffer, from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!WriteAll(out, buffer, static_cast<std::size_t>(n))) return false;
    from += n;
    copied += n;
  }
}

// The data, permission bits and times of the open source `src` into the open `dst`.
bool CopyContent(int src, const struct stat& st, int dst, bool verifySize) {
  // Sized up front: a medium that cannot hold the file (FAT32 stops short of 4 GiB) or has no
  // room for it says so before anything is copied.
  if (st.st_size > 0xFFFFFFFFLL) {
    struct stat sized {};
    if (::ftruncate(dst, st.st_size) != 0 || ::fstat(dst, &sized) != 0 || sized.st_size != st.st_size) return false;
  }
  long long copied = 0;
  if (!CopyData(src, dst, copied)) return false;
  // The medium must hold what was written: a FUSE FAT driver wraps sizes at 4 GiB without a word.
  // (A medium with nameless files is one of the kernel's own, which do not.)
  struct stat out {};
  if (verifySize && (::fstat(dst, &out) != 0 || out.st_size != copied)) return false;
  // Permission bits and times where the medium keeps them; FAT has no permission bits.
  if (::fchmod(dst, st.st_mode & 07777) != 0 && !NotSupportedHere(errno)) return false;
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(dst, times) == 0 || NotSupportedHere(errno);
}

// Opens a source for copying; only a regular file is one.
Fd OpenSource(const std::string& from, struct stat& st) {
  Fd src(OpenForReading(from));
  if (src.ok() && (::fstat(src.get(), &st) != 0 || !S_ISREG(st.st_mode))) return Fd();
  return Fd(src.release());
}

bool CopyPublished(const SourceFile& from, const std::string& to, PublishMode mode, WriteBack* writeBack) {
  if (!from.ok()) return false;
  PendingFile file(to, mode, 0600);
  if (!file.ok() || !CopyContent(from.fd(), from.status(), file.fd(), !file.nameless())) return false;
  if (file.Publish() != PublishResult::Published) return false;
  int fd = file.ReleaseFd();
  if (writeBack) {
    writeBack->AddFile(fd, FolderOf(to), from.status().st_size);
  } else {
    ::close(fd);
  }
  return true;
}

LocalTime EvenSecondsLocalTime(const struct stat& st) {
  time_t t = st.st_mtim.tv_sec;
  struct tm tm {};
  ::localtime_r(&t, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec & ~1};
}

}  // namespace

bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
  if (name.size() < suffix.size()) return false;
  std::size_t offset = name.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (LowerAscii(name[offset + i]) != LowerAscii(suffix[i])) return false;
  return true;
}

std::optional<std::vector<std::string>> ListMatching(const std::string& pattern) {
  auto slash = pattern.rfind('/');
  const std::string folder = FolderOf(pattern);
  std::string glob = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  // Only the form "*SUFFIX" is used by the program.
  std::string suffix = !glob.empty() && glob[0] == '*' ? glob.substr(1) : glob;
  bool exact = glob.empty() || glob[0] != '*';
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return std::nullopt;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool match = exact ? name.size() == suffix.size() && EndsWithNoCase(name, suffix)
                       : EndsWithNoCase(name, suffix);
    if (match) names.push_back(std::move(name));
  }
  return names;
}

bool IsDirectory(const std::string& path) {
  if (path.empty() || path == "***") return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameEntry(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

SourceFile::SourceFile(const std::string& path) : path_(path) {
  Fd fd = OpenSource(path, status_);
  fd_ = fd.release();
}

SourceFile::~SourceFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<LocalTime> ModificationTime(const std::string& path) { return ModificationTime(SourceFile(path)); }

std::optional<LocalTime> ModificationTime(const SourceFile& file) {
  // Only a regular file is a picture or a video; a folder, pipe or device is passed over.
  if (!file.ok()) return std::nullopt;
  return EvenSecondsLocalTime(file.status());
}

namespace {

// The common clash, answered before anything is opened or copied; a publish of this name that a
// kill cut short is completed first, so that it is taken for what it is.
bool Taken(const std::string& to) {
  if (!Exists(to)) return false;
  FinishInterruptedPublish(to);
  return true;
}

}  // namespace

bool CopyNew(const std::string& from, const std::string& to, WriteBack* writeBack) {
  return !Taken(to) && CopyPublished(SourceFile(from), to, PublishMode::NeverReplace, writeBack);
}

bool CopyNew(const SourceFile& from, const std::string& to, WriteBack* writeBack) {
  return !Taken(to) && CopyPublished(from, to, PublishMode::NeverReplace, writeBack);
}

bool CopyReplacing(const std::string& from, const std::string& to, WriteBack* writeBack) {
  return CopyReplacing(SourceFile(from), to, writeBack);
}

bool CopyReplacing(const SourceFile& from, const std::string& to, WriteBack* writeBack) {
  return CopyPublished(from, to, PublishMode::ReplaceWhole, writeBack);
}

bool IsReadOnly(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool DeleteFile(const std::string& path) {
  if (path.empty() || IsReadOnly(path)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool MakeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::optional<long long> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<long long>(st.st_size);
}

bool WriteFileAtomically(const std::string& path, const std::string& data) {
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  }
  PendingFile file(path, PublishMode::ReplaceWhole, mode);
  if (!file.ok() || !WriteAll(file.fd(), data.data(), data.size())) return false;
  if (::fchmod(file.fd(), mode) != 0 && !NotSupportedHere(errno)) return false;
  if (::fsync(file.fd()) != 0) return false;
  return file.Publish() == PublishResult::Published;
}

bool RewriteFile(const std::string& path, const std::string& data) {
  // The file a chain of links ends at; a link whose file is missing names the file to create.
  std::string real = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    char target[PATH_MAX];
    ssize_t n = ::readlink(real.c_str(), target, sizeof target - 1);
    if (n < 0) return false;
    std::string next(target, static_cast<std::size_t>(n));
    real = next.front() == '/' ? next : FolderOf(real) + "/" + next;
  }
  struct stat st {};
  const bool exists = ::stat(real.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)) return false;
  if (::access(FolderOf(real).c_str(), W_OK | X_OK) == 0) return WriteFileAtomically(real, data);
  // The folder takes no new file (a read-only place for everything but this file): in place.
  if (!exists || ::access(real.c_str(), W_OK) != 0) return false;
  Fd fd(::open(real.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
  return fd.ok() && WriteAll(fd.get(), data.data(), data.size()) &&
         ::ftruncate(fd.get(), static_cast<off_t>(data.size())) == 0 && ::fsync(fd.get()) == 0;
}

ContentComparison CompareContent(const std::string& a, const std::string& b, std::stop_token stop) {
  struct stat sa {}, sb {};
  Fd fa = OpenSource(a, sa);
  Fd fb = OpenSource(b, sb);
  if (!fa.ok() || !fb.ok()) return ContentComparison::Unreadable;
  if (sa.st_size != sb.st_size) return ContentComparison::Different;
  if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino) return ContentComparison::Same;
  ::posix_fadvise(fa.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(fb.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char[]> ba(new char[kBlock]), bb(new char[kBlock]);
  // Reads exactly `size` bytes unless the file ends first; the count read, -1 on an error.
  auto fill = [](int fd, char* buffer, std::size_t size) -> ssize_t {
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = ::read(fd, buffer + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return -1;
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
  };
  for (;;) {
    if (stop.stop_requested()) return ContentComparison::Unreadable;
    ssize_t na = fill(fa.get(), ba.get(), kBlock);
    ssize_t nb = fill(fb.get(), bb.get(), kBlock);
    if (na < 0 || nb < 0) return ContentComparison::Unreadable;
    if (na != nb || std::memcmp(ba.get(), bb.get(), static_cast<std::size_t>(na)) != 0)
      return ContentComparison::Different;
    if (na == 0) return ContentComparison::Same;
  }
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  Fd fd(OpenForReading(path));
  if (!fd.ok()) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (!::getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

}  // namespace orimo
