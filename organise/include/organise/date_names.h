#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace orimo {

// The names the organise run gives: a date name "YYYYMMDD_HHMMSS" (the capture date as the
// reader gives it, or a modification time), the copy's file name made from it and the month
// folder that holds the copy.

// "yyyymmdd_hhmmss" of a modification time.
std::string FileDateName(const LocalTime& t);

// A piece of a date name as a name in the file system: the date name is CP932 text, the file
// system's names UTF-8. A byte that is no CP932 stands as U+FFFD, a "/" as "_".
std::string FileSystemName(std::string_view cp932);

// "2010年03月" from "20100312_061919"; shorter date names give what there is. The date name is
// the reader's CP932 text; the folder's name is the file system's text (UTF-8), each byte that is
// no CP932 standing as U+FFFD and a "/" as "_".
std::string MonthFolderName(const std::string& dateName);

// Where the organise run copies a file whose date name is `dateName`: its month folder under
// `destination`, the copy's name (date name + the type's extension) and the copy's whole path.
struct DateNamedCopy {
  std::string monthFolder, fileName, path;
};
DateNamedCopy CopyUnder(const std::string& destination, const std::string& dateName, const std::string& extension);

}  // namespace orimo
