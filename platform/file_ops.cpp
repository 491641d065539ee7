/*
 * FileOps forwards each file operation to the free functions of the file layer. Copies and new
 * folders are registered with its writeBack_, and Settle waits on it until what was written has
 * reached the medium. RealFileOps hands out one function-local static instance.
 */
#include "platform/file_ops.h"

#include "platform/files.h"

namespace orimo {
namespace {

std::string ParentOf(const std::string& path) {
  auto slash = path.rfind('/');
  // "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".".
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool FileOps::IsDirectory(const std::string& path) { return orimo::IsDirectory(path); }

bool FileOps::MakeFolder(const std::string& path) {
  if (!orimo::MakeFolder(path)) return false;
  writeBack_.AddFolder(ParentOf(path));  // the new folder's own name must reach the medium too
  return true;
}

bool FileOps::CopyNew(const SourceFile& from, const std::string& to) { return orimo::CopyNew(from, to, &writeBack_); }

bool FileOps::CopyReplacing(const SourceFile& from, const std::string& to) {
  return orimo::CopyReplacing(from, to, &writeBack_);
}

bool FileOps::RenameNoReplace(const std::string& from, const std::string& to) {
  return orimo::RenameNoReplace(from, to);
}

// Returns the result of waiting for every file and folder registered since the last wait.
bool FileOps::Settle() { return writeBack_.Wait(); }

FileOps& RealFileOps() {
  static FileOps ops;
  return ops;
}

}  // namespace orimo
