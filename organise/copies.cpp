/*
 * Finds where an organised copy of a file may lie and whether one there holds the same content. A
 * source gets up to two date names: its read capture date and its modification time. Each name is
 * tried under the destination, then in Recheck, then in ExifNG when that is asked for and the date
 * could not be read. FindIdenticalCopy walks those places in that order and returns the first
 * existing one, other than the source itself, whose content compares the same.
 */
#include "organise/copies.h"

#include <algorithm>

#include "organise/date_names.h"
#include "organise/exif_reader.h"
#include "platform/files.h"

namespace orimo {

namespace {

std::vector<std::string> DateNames(const std::string& source, const CaptureDate& read) {
  std::vector<std::string> names;
  if (read.ok) names.push_back(read.dateName);
  // A file whose modification time cannot be read keeps only its capture-date name; with neither
  // name, no place is produced and FindIdenticalCopy finds nothing.
  if (const std::optional<LocalTime> modified = ModificationTime(source)) {
    std::string name = FileDateName(*modified);
    // When both dates give the same name, it is listed once, so no path is compared twice.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

std::vector<std::string> PossibleDateNames(const std::string& source) {
  return DateNames(source, ReadCaptureDate(source));
}

std::vector<CopyLocation> CopyPaths(const std::string& source, const std::string& originalName,
                                    const CopySearch& where) {
  const CaptureDate read = ReadCaptureDate(source);
  const std::vector<std::string> dateNames = DateNames(source, read);
  std::vector<CopyLocation> paths;
  for (const std::string& dateName : dateNames)
    paths.push_back({CopyPlace::Destination, CopyUnder(where.destination, dateName, where.extension).path});
  for (const std::string& dateName : dateNames)
    paths.push_back({CopyPlace::Recheck, where.baseDir + "/Recheck/" + CopyUnder("", dateName, where.extension).fileName});
  // A source reaches ExifNG only when its capture date cannot be read, under the stage it failed at.
  if (where.exifNG && !read.ok)
    paths.push_back({CopyPlace::ExifNG, where.baseDir + "/ExifNG/" + std::to_string(read.stage) + "_" + originalName});
  return paths;
}

std::optional<CopyLocation> FindIdenticalCopy(const std::string& source, const std::string& originalName,
                                              const CopySearch& where) {
  for (CopyLocation& candidate : CopyPaths(source, originalName, where)) {
    // The source itself under another name (a link) is no copy: it goes with the source.
    if (!Exists(candidate.path) || SameEntry(candidate.path, source)) continue;
    if (CompareContent(source, candidate.path) == ContentComparison::Same) return std::move(candidate);
  }
  return std::nullopt;
}

}  // namespace orimo
