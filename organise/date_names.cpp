#include "organise/date_names.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp932.h"

namespace orimo {

std::string FileDateName(const LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// The date name is CP932 text taken from whatever the file holds, while the file system's names
// are UTF-8: converted, a name the run writes lists back as the same text. A byte CP932 does not
// define becomes U+FFFD, the same way every time. A "/" would make the month folder or the copy's
// name reach outside the destination, so it stands as "_".
std::string FileSystemName(std::string_view cp932) {
  const bool ascii =
      std::all_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::string name = ascii ? std::string(cp932) : FromCp932(cp932);  // ASCII is the same in both
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

std::string MonthFolderName(const std::string& dateName) {
  // Year and month are taken by bytes and converted each on its own, so that a character the
  // field cuts in two never takes "年" or "月" with it.
  std::string year = dateName.substr(0, 4);
  std::string month = dateName.size() > 4 ? dateName.substr(4, 2) : std::string();
  return FileSystemName(year) + "年" + FileSystemName(month) + "月";
}

DateNamedCopy CopyUnder(const std::string& destination, const std::string& dateName, const std::string& extension) {
  DateNamedCopy copy;
  copy.monthFolder = destination + "/" + MonthFolderName(dateName);
  copy.fileName = FileSystemName(dateName) + extension;
  copy.path = copy.monthFolder + "/" + copy.fileName;
  return copy;
}

}  // namespace orimo
