#include "maintenance/marks.h"

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "core/file_types.h"
#include "core/messages.h"
#include "core/run_host.h"
#include "organise/copies.h"
#include "platform/files.h"

namespace orimo {
namespace {

const char* kContinue = "続けますか？\n";

// How many of the files without a copy the question names; the count tells the rest.
constexpr std::size_t kUniqueNamesShown = 5;

const char* MarkText(Mark mark) { return mark == Mark::Organised ? kOrganisedMark : kDuplicateMark; }

enum class Treated { Done, Failed, Kept };

// The two-pass walk shared by delete and restore. `treat` acts on one marked entry by its full
// path and says how that went; a failure asks whether to go on.
void WalkMarked(RunHost& host, const std::string& pattern, const char* failCaption,
                const std::function<Treated(const std::string&)>& treat, MarksTally* tally) {
  auto counted = ListMatching(pattern);
  if (!counted || counted->empty()) return;
  host.SetProgressMax(static_cast<int>(counted->size()));

  // The entries are named in the folder that was listed, so that a name is never acted on in
  // another folder than the one it was found in.
  const std::string folder = PatternFolder(pattern);
  auto listed = ListMatching(pattern);
  for (const std::string& name : listed.value_or(std::vector<std::string>{})) {
    const std::string path = folder + "/" + name;
    const Treated treated = treat(path);
    host.StepProgress();
    if (tally) {
      switch (treated) {
        case Treated::Done: ++tally->done; break;
        case Treated::Failed: ++tally->failed; break;
        case Treated::Kept:
          ++tally->kept;
          tally->keptFiles.push_back(path);
          break;
      }
    }
    if (treated == Treated::Failed && !host.AskYesNo(kContinue + path, failCaption)) return;  // the bar keeps its place
  }
  host.SetProgress(0);
}

struct MarkedType {
  std::string pattern;    // the source folder + "/*" + extension + mark
  const char* extension;  // the type's extension from the table
};

// The ticked types in table order; nothing when the source folder is not a folder, after the
// notice that says so.
std::optional<std::vector<MarkedType>> TickedTypes(RunHost& host, Mark mark) {
  const std::string folder = host.FolderText(FolderPanel::OrganiseSource);
  if (!IsDirectory(folder)) {
    host.Notice(messages::kBadFolders);
    return std::nullopt;
  }
  const Options options = host.CurrentOptions();
  std::vector<MarkedType> types;
  for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
    if (options.types[i])
      types.push_back({SearchPattern(folder, std::string(kFileTypes[i].extension) + MarkText(mark)),
                       kFileTypes[i].extension});
  }
  return types;
}

// What the look for copies found before the "x2" delete.
struct CopyCheck {
  // May go without a question: an identical copy is kept elsewhere, or the entry is no file
  // whose content its deletion could lose (a folder cannot be deleted, a dangling link holds
  // nothing).
  std::set<std::string> cleared;
  std::vector<std::string> uniqueNames;  // the names of the others
};

// Looks for every marked file's content under its date names in the destination and in Recheck,
// a step of the bar per file.
CopyCheck CheckCopies(RunHost& host, const std::vector<MarkedType>& types) {
  struct Entry {
    std::string path, name;
    const char* extension;
  };
  std::vector<Entry> entries;
  for (const MarkedType& type : types) {
    const std::string folder = PatternFolder(type.pattern);
    for (const std::string& name : ListMatching(type.pattern).value_or(std::vector<std::string>{}))
      entries.push_back({folder + "/" + name, name, type.extension});
  }
  CopyCheck check;
  if (entries.empty()) return check;
  host.SetProgressMax(static_cast<int>(entries.size()));
  CopySearch where{host.FolderText(FolderPanel::OrganiseDestination), host.Fields().BaseDir, "", false};
  for (const Entry& e : entries) {
    where.extension = e.extension;
    const std::string original = e.name.substr(0, e.name.size() - std::string(kDuplicateMark).size());
    if (!FileSize(e.path) || FindIdenticalCopy(e.path, original, where))
      check.cleared.insert(e.path);
    else
      check.uniqueNames.push_back(e.name);
    host.StepProgress();
  }
  host.SetProgress(0);
  return check;
}

}  // namespace

MarksResult DeleteMarkedCommand(RunHost& host, Mark mark) {
  MarksResult result;
  const char* question =
      mark == Mark::Organised ? "整理済みファイルを全て削除しますか？" : "重複検出ファイルを全て削除しますか？";
  if (!host.AskOkCancel(question, "削除の確認")) {
    result.outcome = Outcome::Cancelled;
    return result;
  }
  const std::optional<std::vector<MarkedType>> types = TickedTypes(host, mark);
  if (!types) {
    result.outcome = Outcome::FoldersNotValid;
    return result;
  }
  // An "x2" file is a clash, often the very file organised before, but a burst photo taken in
  // the same second is another picture, and its Recheck copy may never have been made: its
  // content must not go without the user's word.
  KeepRule keep;
  CopyCheck check;
  if (mark == Mark::Duplicate) {
    check = CheckCopies(host, *types);
    bool evenUnique = false;
    if (!check.uniqueNames.empty()) {
      std::vector<std::string> first = check.uniqueNames;
      std::sort(first.begin(), first.end());
      first.resize(std::min(first.size(), kUniqueNamesShown));
      evenUnique = host.ConfirmDeletingUnique(static_cast<int>(check.uniqueNames.size()), first);
    }
    // A file listed after the check was never looked at: it goes only with the user's Yes.
    if (!evenUnique) keep = [&check](const std::string& path) { return check.cleared.count(path) == 0; };
  }
  for (const MarkedType& type : *types) DeleteMarkedFiles(host, type.pattern, &result.tally, keep);
  host.Notice(messages::kDeleted);
  host.SetProgress(0);
  return result;
}

void DeleteMarkedFiles(RunHost& host, const std::string& pattern, MarksTally* tally, const KeepRule& keep) {
  // unlink: a link named like a marked file goes, never what it points to; a folder stays.
  WalkMarked(
      host, pattern, "ファイル削除に失敗しました！",
      [&keep](const std::string& path) {
        if (keep && keep(path)) return Treated::Kept;
        return DeleteFile(path) ? Treated::Done : Treated::Failed;
      },
      tally);
}

MarksResult RestoreMarkedCommand(RunHost& host, Mark mark) {
  MarksResult result;
  const std::optional<std::vector<MarkedType>> types = TickedTypes(host, mark);
  if (!types) {
    result.outcome = Outcome::FoldersNotValid;
    return result;
  }
  for (const MarkedType& type : *types) RestoreMarkedNames(host, type.pattern, &result.tally);
  host.Notice(messages::kRestored);
  host.SetProgress(0);
  return result;
}

void RestoreMarkedNames(RunHost& host, const std::string& pattern, MarksTally* tally) {
  WalkMarked(
      host, pattern, "ファイル名を戻すのに失敗しました！",
      [](const std::string& path) {
        // The mark is told by the last byte alone: "@" is one byte, "x2" two.
        std::string restored = path.substr(0, path.size() - (path.back() == '@' ? 1 : 2));
        return RenameNoReplace(path, restored) ? Treated::Done : Treated::Failed;
      },
      tally);
}

}  // namespace orimo
