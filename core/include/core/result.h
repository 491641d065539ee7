#pragma once

#include <string>
#include <vector>

namespace orimo {

// How a command ended.
enum class Outcome {
  Done,             // it ran to its end; a walk the user stopped still counts: the next type ran
  Cancelled,        // the confirmation was answered Cancel
  FoldersNotValid,  // "ディレクトリ設定が正しくありません": nothing was touched
  SameFolder,       // resize: the source and the destination are one folder
  StoppedByError,   // a platform error ended it at a file; `error` holds the text shown
};

// What the organise run did with one entry.
enum class OrganiseEvent {
  PassedMarked,  // the name already carries a mark
  Copied,        // detail: the target
  Clash,         // detail: the target that could not be written
  Unreadable,    // detail: the failure stage
  ToSideFolder,  // detail: the side-folder copy's path
  Overwritten,   // detail: the target
  Marked,        // detail: the marked name
  NotOrganised,  // left where it was: skipped, ignored, unreadable, or its walk stopped
};

struct OrganiseEntry {
  OrganiseEvent event;
  std::string source, detail;
};

struct OrganiseTally {
  int copied = 0, clashes = 0, unreadable = 0, toSideFolder = 0, overwritten = 0, marked = 0, notOrganised = 0;
  // Every event in order, when the caller asked for them (a dry run prints them).
  bool recording = false;
  std::vector<OrganiseEntry> entries;
};

struct ResizeTally {
  int converted = 0;
  std::string failedFile;  // the source the error belongs to
};

struct MarksTally {
  int done = 0;    // files deleted or given their names back
  int failed = 0;  // entries whose deletion or rename failed
  int kept = 0;    // "x2" files kept because no identical copy of them was found
  std::vector<std::string> keptFiles;  // their paths, in the order they were walked
};

// What a command returns: how it ended and what it counted. The window ignores it where the
// user is told nothing; orimo-cli prints it and turns it into an exit code.
template <class Tally>
struct [[nodiscard]] CommandResult {
  Outcome outcome = Outcome::Done;
  std::string error;
  Tally tally{};
};

using OrganiseResult = CommandResult<OrganiseTally>;
using ResizeResult = CommandResult<ResizeTally>;
using MarksResult = CommandResult<MarksTally>;

}  // namespace orimo
