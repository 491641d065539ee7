#include "organise/organise_run.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "core/log.h"
#include "core/messages.h"
#include "core/run_host.h"
#include "organise/date_names.h"
#include "organise/exif_reader.h"
#include "core/file_types.h"
#include "platform/cp932.h"
#include "platform/files.h"

namespace orimo {
namespace {

bool EndsWith(std::string_view name, std::string_view suffix) {
  return name.size() >= suffix.size() && name.substr(name.size() - suffix.size()) == suffix;
}

void MakeFolderIfMissing(FileOps& files, const std::string& path) {
  if (!files.IsDirectory(path)) files.MakeFolder(path);  // a failure shows later, as a failed copy
}

// Walk state that lives for one type only.
struct Walk {
  RunHost& host;
  Options options;
  OrganiseTally& tally;
  bool recordEntries;
  bool IgnoreExifFailures = false;
  bool IgnoreCopyFailures = false;

  enum class Next { Continue, Stop };

  void Log(std::string_view message) { host.Log().Write(message); }
  FileOps& Files() { return host.Files(); }
  // Counts what happened to an entry for the command's result.
  void Tell(OrganiseEvent event, const std::string& source, const std::string& detail = {}) {
    switch (event) {
      case OrganiseEvent::Copied: ++tally.copied; break;
      case OrganiseEvent::Clash: ++tally.clashes; break;
      case OrganiseEvent::Unreadable: ++tally.unreadable; break;
      case OrganiseEvent::ToSideFolder: ++tally.toSideFolder; break;
      case OrganiseEvent::Overwritten: ++tally.overwritten; break;
      case OrganiseEvent::Marked: ++tally.marked; break;
      case OrganiseEvent::NotOrganised: ++tally.notOrganised; break;
      case OrganiseEvent::PassedMarked: break;
    }
    if (recordEntries) tally.entries.push_back({event, source, detail});
  }

  // A mark tells that the file has a copy, and the bulk delete believes it: the copy, and the
  // folder that holds its name, must be on the medium before the source's name changes. Waiting
  // for that file by file would cost a disk flush each, so marks are set a batch at a time: a
  // batch's copies are flushed while the next batch is copied, and its marks are set once the
  // flush is done. A kill in between leaves sources unmarked whose copies exist, which the next
  // run meets as clashes.
  using Marks = std::vector<std::pair<std::string, std::string>>;  // source, marked name
  Marks pendingMarks{};   // their copies still to be flushed
  Marks flushingMarks{};  // their copies on their way

  void Mark(const std::string& source, const char* mark) {
    pendingMarks.emplace_back(source, source + mark);
    if (Files().SettleDue()) {
      MarkFlushed();
      flushingMarks = std::move(pendingMarks);
      pendingMarks.clear();
      Files().BeginSettle();
    }
  }

  void Apply(const Marks& marks, bool settled) {
    for (const auto& [source, marked] : marks) {
      // Never replaces: when the marked name is taken, the source keeps its name.
      if (settled && Files().RenameNoReplace(source, marked)) Tell(OrganiseEvent::Marked, source, marked);
    }
  }

  // The marks of the batch on its way, once it has reached the medium.
  void MarkFlushed() {
    if (flushingMarks.empty()) return;
    Apply(flushingMarks, Files().FinishSettle());
    flushingMarks.clear();
  }

  // Every mark waiting: before every prompt (the user may take a while) and at the end of a walk.
  void SetMarks() {
    MarkFlushed();
    if (pendingMarks.empty()) return;
    Apply(pendingMarks, Files().Settle());
    pendingMarks.clear();
  }

  void MarkDuplicate(const std::string& source) {
    if (options.markDuplicates) Mark(source, kDuplicateMark);
  }

  Next ExifFailure(const SourceFile& file, const std::string& entryName, const CaptureDate& read) {
    const std::string& source = file.path();
    RunFields& fields = host.Fields();
    Tell(OrganiseEvent::Unreadable, source, std::to_string(read.stage));
    Tell(OrganiseEvent::NotOrganised, source);
    if (IgnoreExifFailures) {
      fields.ExifFailStage = 0;
      Log("無視選択済み　FileClose(FileHnd)");
      return Next::Continue;
    }
    Log("エラー発生　FileClose(FileHnd)");
    fields.SourceFile = source;
    fields.ExifFailStage = read.stage;
    SetMarks();
    host.ShowNonExifPrompt();
    switch (fields.PromptAnswer) {
      case AnswerAbort:
        fields.ExifFailStage = 0;
        Log("中止　FindClose(hFind)");
        return Next::Stop;
      case AnswerSkip:
        Log("継続（コピーしない）");
        break;
      case AnswerContinueAlways:
        IgnoreExifFailures = true;
        Log("無視");
        break;
      case AnswerToSideFolder: {
        Log("再確認");
        std::string sideFolder = fields.BaseDir + "/ExifNG";
        MakeFolderIfMissing(Files(), sideFolder);
        std::string copy = sideFolder + "/" + std::to_string(read.stage) + "_" + entryName;
        if (Files().CopyNew(file, copy)) Tell(OrganiseEvent::ToSideFolder, source, copy);
        break;
      }
      default:
        break;
    }
    fields.ExifFailStage = 0;
    return Next::Continue;
  }

  // `fileName`: the copy's name (the date name and the type's extension), as in the month folder.
  Next CopyFailure(const SourceFile& file, const std::string& target, const std::string& fileName) {
    const std::string& source = file.path();
    RunFields& fields = host.Fields();
    Tell(OrganiseEvent::Clash, source, target);
    if (IgnoreCopyFailures) {
      Tell(OrganiseEvent::NotOrganised, source);
      MarkDuplicate(source);
      Log("コピー失敗：無視選択済み");
      return Next::Continue;
    }
    fields.SourceFile = source;
    fields.TargetFile = target;
    SetMarks();
    host.ShowDuplicatePrompt();
    bool overwritten = false;
    switch (fields.PromptAnswer) {
      case AnswerAbort:
        Tell(OrganiseEvent::NotOrganised, source);
        Log("コピー失敗：中止　　FindClose(hFind)");
        return Next::Stop;
      case AnswerSkip:
        Log("コピー失敗：再試行");
        break;
      case AnswerContinueAlways:
        IgnoreCopyFailures = true;
        Log("コピー失敗：無視");
        break;
      case AnswerToSideFolder: {
        Log("コピー失敗：再確認フォルダへ");
        std::string sideFolder = fields.BaseDir + "/Recheck";
        MakeFolderIfMissing(Files(), sideFolder);
        std::string copy = sideFolder + "/" + fileName;
        if (Files().CopyNew(file, copy)) Tell(OrganiseEvent::ToSideFolder, source, copy);
        break;
      }
      case AnswerOverwriteOnce:
        // The old copy stays whole until the new one is complete.
        overwritten = Files().CopyReplacing(file, target);
        if (overwritten) Tell(OrganiseEvent::Overwritten, source, target);
        Log("コピー失敗：上書き");
        break;
      default:
        break;
    }
    if (!overwritten) Tell(OrganiseEvent::NotOrganised, source);
    MarkDuplicate(source);
    return Next::Continue;
  }

  Next Entry(const std::string& entryName) {
    host.ProcessMessages();
    // A folder dropped on a panel during the run holds from the next entry on.
    const std::string source = host.FolderText(FolderPanel::OrganiseSource) + "/" + entryName;
    const std::string destination = host.FolderText(FolderPanel::OrganiseDestination);
    if (EndsWith(entryName, kOrganisedMark) || EndsWith(entryName, kDuplicateMark)) {
      Tell(OrganiseEvent::PassedMarked, source);
      return Next::Continue;
    }

    // One open serves the date and every copy of the entry.
    const SourceFile file(source);
    std::string dateName;
    if (options.dateBasis != DateBasis::CaptureDate) {
      std::optional<LocalTime> modified = ModificationTime(file);
      if (!modified) {
        Tell(OrganiseEvent::NotOrganised, source);
        return Next::Continue;
      }
      dateName = FileDateName(*modified);
    } else {
      Log("CheckFile: " + source);
      // A file that cannot be opened reads as empty, and so fails at stage 1.
      CaptureDate read = ReadCaptureDate(file.fd());
      if (!read.ok) return ExifFailure(file, entryName, read);
      Log("正常終了　FileClose(FileHnd)");
      dateName = read.dateName;
    }
    const DateNamedCopy copy = CopyUnder(destination, dateName, host.Fields().CurrentExt);
    MakeFolderIfMissing(Files(), copy.monthFolder);
    const std::string& target = copy.path;
    // Never replaces, and never leaves a partial file under the date name.
    const bool copied = Files().CopyNew(file, target);
    host.StepProgress();
    if (!copied) return CopyFailure(file, target, copy.fileName);
    Tell(OrganiseEvent::Copied, source, target);
    if (options.markOrganised) Mark(source, kOrganisedMark);
    return Next::Continue;
  }
};

}  // namespace

void OrganizeFiles(RunHost& host, const std::string& pattern, OrganiseTally* tally) {
  OrganiseTally untold;
  Walk walk{host, host.CurrentOptions(), tally ? *tally : untold, tally != nullptr && tally->recording};

  std::optional<std::vector<std::string>> counted = ListMatching(pattern);
  if (!counted || counted->empty()) return;
  host.SetProgressMax(static_cast<int>(counted->size()));
  // The walk's own snapshot: copies made into the same folder are never walked again.
  std::vector<std::string> entries = ListMatching(pattern).value_or(std::vector<std::string>{});

  walk.Log("整理対象フォルダ:  " + pattern);
  for (const std::string& name : entries) {
    if (walk.Entry(name) == Walk::Next::Stop) {
      walk.SetMarks();
      return;
    }
  }
  walk.SetMarks();
  walk.Log("整理終了　FindClose(hFind)\n");
  host.SetProgress(0);
}

OrganiseResult OrganiseCommand(RunHost& host, bool recordEntries) {
  OrganiseResult result;
  result.tally.recording = recordEntries;
  BusyScope busy(host, BusyKind::Organise);
  if (!IsDirectory(host.FolderText(FolderPanel::OrganiseSource)) ||
      !IsDirectory(host.FolderText(FolderPanel::OrganiseDestination))) {
    host.Notice(messages::kBadFolders);
    result.outcome = Outcome::FoldersNotValid;
    return result;
  }
  for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
    if (!host.CurrentOptions().types[i]) continue;
    host.Fields().CurrentExt = kFileTypes[i].extension;
    // Abort ends only this type's walk; the next ticked type still runs.
    OrganizeFiles(host, SearchPattern(host.FolderText(FolderPanel::OrganiseSource), kFileTypes[i].extension),
                  &result.tally);
  }
  host.Notice(messages::kOrganised);
  host.SetProgress(0);
  return result;
}

}  // namespace orimo
