#pragma once

#include <sys/types.h>

#include <cstddef>
#include <future>
#include <string>
#include <vector>

namespace orimo {

// How a finished file takes its final name.
enum class PublishMode {
  // Fails when anything stands under the name, in whatever letter case the medium matches
  // names: the organise copies and the side-folder copies.
  NeverReplace,
  // Replaces what stands there, but only with a whole file: resize outputs, overwrite once,
  // Orimo.ini.
  ReplaceWhole,
};

enum class PublishResult { Published, NameTaken, Failed };

// A file being written for `target`. Until Publish nothing stands under `target`: the data goes
// into a nameless file where the medium has them, else into a hidden temporary file beside the
// target, named after it (TemporaryNameFor), so that a later write of the same name can tell a
// leftover of a killed run from anything else.
class PendingFile {
 public:
  PendingFile(std::string target, PublishMode mode, mode_t permissions);
  // An unpublished file is discarded.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool ok() const { return fd_ >= 0; }
  // Written nameless (the kernel's own file systems), not under a temporary name.
  bool nameless() const { return temp_.empty(); }
  // Readable and writable; the caller writes the whole content before Publish.
  int fd() const { return fd_; }

  // Gives the whole file its name with the strongest means the medium has.
  PublishResult Publish();

  // How the file was published, for the record: "nameless file + link", "rename without
  // replacing", "hard link", "reservation + rename" or "rename over".
  const char* publishedWith() const { return publishedWith_; }

  // The published file's descriptor, handed over to the caller (to wait for it to reach the
  // medium); -1 before a successful Publish.
  int ReleaseFd();

 private:
  bool OpenTemporary();
  bool MoveToTemporary();
  PublishResult PublishNamed();
  PublishResult PublishNamedKeepingNoTimes();
  void Discard();

  std::string target_;
  PublishMode mode_;
  mode_t permissions_;
  std::string temp_;  // empty while the file is nameless
  int fd_ = -1;
  bool published_ = false;
  const char* publishedWith_ = "";
};

// The hidden name a file has on its way to `target`: in the same folder, never matching a
// file-type pattern or a mark, so that no run ever lists it or takes it for a clash.
std::string TemporaryNameFor(const std::string& target);

// A leftover of a run killed while it published `target` never remains a clash: an empty
// reservation under `target` whose whole temporary file still stands beside it is completed,
// any other leftover temporary file is removed.
void FinishInterruptedPublish(const std::string& target);

// Renames within a folder without ever replacing an entry: false, changing nothing, when an
// entry named `to` exists (in any letter case the medium takes for the same name).
bool RenameNoReplace(const std::string& from, const std::string& to);

// Published files and the folders that hold their names, on their way to the medium. Wait
// blocks until all of it is there, so that a source is marked only after its copy would survive
// a pulled drive or a power cut.
class WriteBack {
 public:
  WriteBack() = default;
  // Waits for a flush in flight; files not flushed are let go.
  ~WriteBack();
  WriteBack(const WriteBack&) = delete;
  WriteBack& operator=(const WriteBack&) = delete;

  // Takes the descriptor of a file of `bytes` over; `folder` holds the file's name.
  void AddFile(int fd, const std::string& folder, long long bytes);
  // A folder whose entries changed (a folder made in it, a file published in it).
  void AddFolder(const std::string& folder);
  // True when every file and folder added so far is on the medium (a flush begun included).
  bool Wait();
  // Starts flushing what was added so far on a thread of its own, so that the next files are
  // copied meanwhile; what is added from now on belongs to the next flush.
  void Begin();
  // Waits for the flush begun last; true when all of it reached the medium (true when none).
  bool Finish();
  // True once enough is on its way that a wait is worth making: waiting file by file would cost
  // a journal commit and a disk flush each on small files (13 × the time of `cp -p; sync` on
  // 1000 files of 25 KB, 4 × in batches of 64), waiting rarely would keep gigabytes unsettled
  // and hold too many files open.
  bool Due() const { return batch_.count >= 512 || batch_.files.size() >= 128 || batch_.bytes >= (256LL << 20); }

 private:
  struct Folder {
    std::string path;
    bool perFile;  // on a medium whose files are flushed one by one
  };
  struct Batch {
    std::vector<int> files;  // kept open until the flush, on media flushed file by file
    std::vector<Folder> folders;
    std::size_t count = 0;
    long long bytes = 0;
  };
  const Folder& FolderFor(const std::string& path);
  static bool Flush(Batch batch);

  Batch batch_;
  std::future<bool> flushing_;
};

// The means of publishing that tests may take away, to run every fallback on any medium.
enum PublishMeans : unsigned {
  kNamelessFiles = 1,   // O_TMPFILE + linkat
  kRenameNoReplace = 2, // renameat2 RENAME_NOREPLACE
  kHardLinks = 4,       // link + unlink
};
void SetPublishMeansForTests(unsigned means);

}  // namespace orimo
