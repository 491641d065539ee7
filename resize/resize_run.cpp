#include "resize/resize_run.h"

#include <optional>

#include "core/log.h"
#include "core/run_host.h"
#include "core/file_types.h"
#include "platform/error.h"
#include "platform/files.h"
#include "resize/resize_pipeline.h"

namespace orimo {
namespace {

constexpr const char* kDone = "変換完了";
constexpr const char* kBadFolders = "ディレクトリ設定が正しくありません";
constexpr const char* kCannotCreate = "ファイル %s を作成できません";
constexpr const char* kLogStart = "変換対象フォルダ:  ";
constexpr const char* kLogEnd = "変換終了　FindClose(hFind)\n";

std::optional<unsigned> gWorkers;

}  // namespace

void SetResizeWorkers(std::optional<unsigned> workers) { gWorkers = workers; }

PresetSize PresetFor(int index) {
  static constexpr PresetSize kPresets[] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960}};
  if (index < 0 || index > 4) return {800, 600};
  return kPresets[index];
}

void ResizeCommand(RunHost& host) {
  std::optional<std::string> error;
  {
    BusyScope busy(host, BusyKind::Resize);
    const std::string source = host.FolderText(FolderPanel::ResizeSource);
    const std::string destination = host.FolderText(FolderPanel::ResizeDestination);
    if (!IsDirectory(source) || !IsDirectory(destination)) {
      host.Notice(kBadFolders);
    } else if (SameEntry(source, destination)) {
      host.Notice(kSameFolderNotice);
    } else {
      try {
        ResizeJpegFiles(host, SearchPattern(source, ".jpg"));
        host.Notice(kDone);
      } catch (const PlatformError& e) {
        error = e.what();
      }
      host.SetProgress(0);
    }
  }
  // The error box comes after the window is usable again, as the general error handler's would.
  if (error) host.ShowError(*error);
}

int ResizeJpegFiles(RunHost& host, const std::string& pattern) {
  const PresetSize size = PresetFor(host.Options().sizePreset);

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
    if (SameEntry(sourceFolder, destinationFolder)) throw PlatformError(kSameFolderNotice);
    host.OnResizeFile(sourceFolder + "/" + names[i]);
    prepare(i + pipeline.Lookahead());
    const std::string encoded = pipeline.Take(i, sourceFolder + "/" + names[i]);
    const std::string target = destinationFolder + "/" + names[i];
    if (!WriteFileAtomically(target, encoded)) throw PlatformError(FormatMessage(kCannotCreate, target));
    host.SetProgress(host.Progress() + 1);
  }

  host.Log().Write(kLogEnd);
  host.SetProgress(0);
  return 1;
}

}  // namespace orimo
