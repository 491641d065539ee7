#pragma once

#include <string>

#include "platform/publish.h"

namespace orimo {

class SourceFile;

// The file changes a run makes, behind one seam so that a dry run can predict them without
// touching anything. The default methods are the real platform operations of files.h.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual bool IsDirectory(const std::string& path);
  virtual bool MakeFolder(const std::string& path);
  virtual bool CopyNew(const SourceFile& from, const std::string& to);
  virtual bool CopyReplacing(const SourceFile& from, const std::string& to);
  virtual bool RenameNoReplace(const std::string& from, const std::string& to);
  // Waits until the copies and folders made so far are on the medium, names included; false
  // when any could not be made to stay. A source is marked only after this.
  virtual bool Settle();
  // True when enough copies wait that the run should settle them now rather than later.
  virtual bool SettleDue() const { return writeBack_.Due(); }
  // Settle in two halves: the copies made so far start on their way to the medium while the run
  // goes on, and FinishSettle waits for them (true when they made it; true when none were begun).
  virtual void BeginSettle() { writeBack_.Begin(); }
  virtual bool FinishSettle() { return writeBack_.Finish(); }

 private:
  WriteBack writeBack_;
};

// The real operations.
FileOps& RealFileOps();

}  // namespace orimo
