#include "resize/resize_run.h"

#include <optional>

#include "core/log.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/run_host.h"
#include "core/file_types.h"
#include "platform/error.h"
#include "platform/files.h"
#include "resize/resize_pipeline.h"

namespace orimo {
namespace {

constexpr const char* kCannotCreate = "ファイル %s を作成できません";
constexpr const char* kLogStart = "変換対象フォルダ:  ";
constexpr const char* kLogEnd = "変換終了　FindClose(hFind)\n";

std::optional<unsigned> gWorkers;

}  // namespace

void SetResizeWorkers(std::optional<unsigned> workers) { gWorkers = workers; }

ResizeResult ResizeCommand(RunHost& host) {
  ResizeResult result;
  {
    BusyScope busy(host, BusyKind::Resize);
    const std::string source = host.FolderText(FolderPanel::ResizeSource);
    const std::string destination = host.FolderText(FolderPanel::ResizeDestination);
    if (!IsDirectory(source) || !IsDirectory(destination)) {
      host.Notice(messages::kBadFolders);
      result.outcome = Outcome::FoldersNotValid;
    } else if (SameEntry(source, destination)) {
      host.Notice(messages::kSameFolder);
      result.outcome = Outcome::SameFolder;
    } else {
      try {
        ResizeJpegFiles(host, SearchPattern(source, ".jpg"), &result.tally);
        host.Notice(messages::kConverted);
      } catch (const PlatformError& e) {
        result.outcome = Outcome::StoppedByError;
        result.error = e.what();
      }
      host.SetProgress(0);
    }
  }
  // The error box comes after the window is usable again, as the general error handler's would.
  if (result.outcome == Outcome::StoppedByError) host.ShowError(result.error);
  return result;
}

int ResizeJpegFiles(RunHost& host, const std::string& pattern, ResizeTally* tally) {
  const ResizePreset& size = PresetFor(host.CurrentOptions().sizePreset);

  auto counted = ListMatching(pattern);
  if (!counted || counted->empty()) return 0;
  host.SetProgressMax(static_cast<int>(counted->size()));

  auto listing = ListMatching(pattern);
  host.Log().Write(std::string(kLogStart) + pattern);

  const std::vector<std::string> names = listing.value_or(std::vector<std::string>());
  // The next files are decoded and sampled on the other cores while this thread writes, in
  // listing order, what is done; everything the user sees happens here, file by file.
  ResizePipeline pipeline(size.width, size.height, gWorkers.value_or(ResizePipeline::WorkersForThisMachine()));
  auto prepare = [&](std::size_t i) {
    if (i < names.size()) pipeline.Prepare(i, host.FolderText(FolderPanel::ResizeSource) + "/" + names[i]);
  };
  for (std::size_t i = 0; i < pipeline.Lookahead(); ++i) prepare(i);
  for (std::size_t i = 0; i < names.size(); ++i) {
    host.ProcessMessages();
    // A folder dropped during the run applies from the next file on.
    const std::string sourceFolder = host.FolderText(FolderPanel::ResizeSource);
    const std::string destinationFolder = host.FolderText(FolderPanel::ResizeDestination);
    if (SameEntry(sourceFolder, destinationFolder)) throw PlatformError(messages::kSameFolder);
    if (tally) tally->failedFile = sourceFolder + "/" + names[i];  // until it is written
    prepare(i + pipeline.Lookahead());
    const std::string encoded = pipeline.Take(i, sourceFolder + "/" + names[i]);
    const std::string target = destinationFolder + "/" + names[i];
    if (!WriteFileAtomically(target, encoded)) throw PlatformError(FormatMessage(kCannotCreate, target));
    host.StepProgress();
    if (tally) {
      ++tally->converted;
      tally->failedFile.clear();
    }
  }

  host.Log().Write(kLogEnd);
  host.SetProgress(0);
  return 1;
}

}  // namespace orimo
