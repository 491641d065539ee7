#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orimo {

// Where an organise run leaves a copy of a source.
enum class CopyPlace {
  Destination,  // destination / month folder / date name + extension
  Recheck,      // BaseDir/Recheck / date name + extension
  ExifNG,       // BaseDir/ExifNG / stage + "_" + the source's name
};

// Where to look for the copies of a source, as the organise run would have made them.
struct CopySearch {
  std::string destination;  // the organise destination folder
  std::string baseDir;      // the folder of Recheck and ExifNG
  std::string extension;    // the type's extension from the file-type table, as the copies carry it
  bool exifNG = false;      // look in ExifNG too
};

struct CopyLocation {
  CopyPlace place;
  std::string path;
};

// The date names an organise run can give `source`: the capture date's, when it has one, then
// the modification time's, the same name once. Which basis a run had is not known afterwards,
// and looking under both names costs a check of a name or two.
std::vector<std::string> PossibleDateNames(const std::string& source);

// Every path under which an organise run would have put a copy of `source`, in the order they
// are looked at: the destination, Recheck, ExifNG. `originalName` is the source's name as the run
// saw it, without a mark: the ExifNG copy is named after it.
std::vector<CopyLocation> CopyPaths(const std::string& source, const std::string& originalName,
                                    const CopySearch& where);

// The first of those paths that holds the very bytes of `source` and is another file than
// `source` (not a link to it): nothing when no copy is there, none is the same or none can be
// read. Compares whole files, so a video costs a read of both.
std::optional<CopyLocation> FindIdenticalCopy(const std::string& source, const std::string& originalName,
                                              const CopySearch& where);

}  // namespace orimo
