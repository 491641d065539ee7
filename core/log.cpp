#include "core/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "platform/cp932.h"
#include "platform/files.h"

namespace orimo {

TLOG::TLOG(std::string logPath, std::string backupPath)
    : LogPath_(std::move(logPath)), BackupPath_(std::move(backupPath)) {}

TLOG::~TLOG() = default;

std::string FormatLogLine(std::string_view message, const std::tm& now) {
  char date[32];
  std::snprintf(date, sizeof date, "%02d%02d%02d  ", now.tm_year + 1900 - 2000, now.tm_mon + 1,
                now.tm_mday);
  char time[32];
  std::snprintf(time, sizeof time, "(%02d:%02d:%02d) ", now.tm_hour, now.tm_min, now.tm_sec);
  // Text mode: every line feed, the message's own included, is written as CR LF.
  std::string text = ToCp932Lossy(message) + "\n";
  std::string line = std::string(date) + time;
  for (char c : text) {
    if (c == '\n') line += '\r';
    line += c;
  }
  return line;
}

void TLOG::RotateIfLarge(const std::string& logPath, const std::string& backupPath) {
  if (FileSize(logPath).value_or(0) < kRotateSize) return;
  // Each step's failure is ignored: whatever happens, this call's line starts a new log.
  DeleteFile(backupPath);
  // A rename never replaces: a backup that could not be deleted (read-only) stays as it was.
  RenameNoReplace(logPath, backupPath);
  DeleteFile(logPath);
}

void TLOG::Write(std::string_view message) {
  if (LogPath_.empty()) return;  // a log without a file (a dry run) writes nothing
  std::tm now{};
  if (clock_) {
    now = clock_();
  } else {
    time_t t = ::time(nullptr);
    ::localtime_r(&t, &now);
  }
  const std::string line = FormatLogLine(message, now);

  struct stat st {};
  int fd = OpenForAppending(st);
  // The size check comes before the line whether or not the log can be written: a log that
  // cannot be opened is measured by its path.
  const long long size = fd >= 0 ? static_cast<long long>(st.st_size) : FileSize(LogPath_).value_or(0);
  if (size >= kRotateSize) {
    if (fd >= 0) ::close(fd);
    RotateIfLarge(LogPath_, BackupPath_);
    fd = OpenForAppending(st);
  }
  if (fd < 0) return;  // the line is dropped; the log reports nothing
  // A read-only log is not written, also for root.
  if ((st.st_mode & S_IWUSR) == 0) {
    ::close(fd);
    return;
  }
  std::size_t done = 0;
  int error = 0;
  while (done < line.size()) {
    ssize_t n = ::pwrite(fd, line.data() + done, line.size() - done, st.st_size + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A line cut short (disk full) is taken back, so the file holds whole lines only.
  if (done < line.size() && done > 0) {
    if (::ftruncate(fd, st.st_size) != 0) { /* nothing more can be done */ }
  }
  ::close(fd);
  // Debian's FUSE FAT driver refuses to add to a file shorter than one sector: the log is then
  // written anew, whole, with the line at its end.
  if (done == 0 && error == EPERM) {
    if (std::optional<std::string> old = ReadWholeFile(LogPath_)) WriteFileAtomically(LogPath_, *old + line);
  }
}

int TLOG::OpenForAppending(struct stat& st) const {
  // Written at the size just read rather than through O_APPEND, which that FAT driver refuses
  // in every case; only this program writes the log. Non-blocking, and only a regular file is
  // written: a pipe named Log.txt must not stop a run.
  int fd = ::open(LogPath_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

}  // namespace orimo
