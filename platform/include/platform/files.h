#pragma once

#include <sys/stat.h>

#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/publish.h"

namespace orimo {

// File operations with the semantics the program relies on. Every path is the bytes the file
// system takes (UTF-8 in practice); the program's separator is "/".

// The entries of one folder whose names match a pattern "FOLDER/*SUFFIX", the suffix compared
// without ASCII letter case; files and folders alike, never "." or "..". The whole folder is read
// at once, so the result is a snapshot in the order the file system yields. Nothing when the
// folder cannot be read.
std::optional<std::vector<std::string>> ListMatching(const std::string& pattern);

// True when `name` ends with `suffix`, ASCII letters compared without case.
bool EndsWithNoCase(const std::string& name, const std::string& suffix);

// An existing folder: "" and "***" are not.
bool IsDirectory(const std::string& path);

// True when both paths reach the same file or folder (through links, "//", ".." or other
// spellings alike).
bool SameEntry(const std::string& a, const std::string& b);

// True when anything (file, folder, link) stands at `path`.
bool Exists(const std::string& path);

struct LocalTime {
  int year, month, day, hour, minute, second;
};

// A file opened once for reading, for everything a run does with it: its modification time,
// its capture date, its copies. Only a regular file is one; a pipe is never waited on.
class SourceFile {
 public:
  explicit SourceFile(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  struct stat status_ {};
};

// The file's modification time in local time, the seconds rounded down to even (the two-second
// resolution of packed file dates). Nothing when the file cannot be opened or is no regular file.
std::optional<LocalTime> ModificationTime(const std::string& path);
std::optional<LocalTime> ModificationTime(const SourceFile& file);

// Copies `from` to `to`, failing when anything already stands at `to`. Nothing stands under `to`
// until the copy is whole (publish.h); the copy keeps the source's modification time and
// permission bits where the medium keeps them. A published copy goes to `writeBack`, which
// waits for it to reach the medium, or is left to the system's own write-back without one.
bool CopyNew(const std::string& from, const std::string& to, WriteBack* writeBack = nullptr);
bool CopyNew(const SourceFile& from, const std::string& to, WriteBack* writeBack = nullptr);

// Copies `from` over `to`: the old `to` stays intact until the new copy is whole.
bool CopyReplacing(const std::string& from, const std::string& to, WriteBack* writeBack = nullptr);
bool CopyReplacing(const SourceFile& from, const std::string& to, WriteBack* writeBack = nullptr);

// A file whose mode has no write permission for its owner is read-only, also for root: it is
// not deleted, replaced or written.
bool IsReadOnly(const std::string& path);

// Deletes a file (or link); a folder is not a file and fails, a read-only file too.
bool DeleteFile(const std::string& path);

// Creates one folder level.
bool MakeFolder(const std::string& path);

// Size in bytes, nothing when it cannot be read.
std::optional<long long> FileSize(const std::string& path);

// Writes `data` and puts it over `path` once whole and on the medium, so that `path` holds
// either the old content or the new, whole. False on any failure, nothing left behind.
bool WriteFileAtomically(const std::string& path, const std::string& data);

// Rewrites the file at `path` as the settings file is rewritten. A symbolic link stays and the
// file it names is written. The new content is put over the old one whole, from a temporary file
// beside the real file, where that folder takes a new file; where it does not but the file is
// writable, the file is written in place. A read-only file is not written. False on failure.
bool RewriteFile(const std::string& path, const std::string& data);

enum class ContentComparison { Same, Different, Unreadable };

// Whether two regular files hold the same bytes: the sizes first, then the bytes, a block at a
// time, so that two videos are read once and never held in memory. A stop asked for through
// `stop` ends the comparison before its next block; having no verdict, it gives Unreadable.
ContentComparison CompareContent(const std::string& a, const std::string& b, std::stop_token stop = {});

// The whole content of a file, nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The process's current directory.
std::string CurrentDirectory();

// Prefix of the temporary files this program creates while it copies or rewrites a file.
inline constexpr const char* kTempPrefix = ".orimo-tmp-";

}  // namespace orimo
