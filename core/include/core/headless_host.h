#pragma once

#include <map>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/run_host.h"

namespace orimo {

// The window's part played without a window: the folders and options are set by the caller,
// the run log lies in a base folder, the progress bar is two numbers, nothing is busy and there
// are no messages to process. What a user would be asked or told is left to the subclass: a
// terminal (orimo-cli), a script of answers (the tests), nobody (the benchmarks).
class HeadlessHost : public RunHost {
 public:
  // The log is `baseDir`/Log.txt, Fields().BaseDir is `baseDir`; `logs` false makes a log that
  // writes nothing (a dry run).
  explicit HeadlessHost(const std::string& baseDir, bool logs = true);

  std::map<FolderPanel, std::string> folders;
  Options options;
  RunFields fields;
  std::unique_ptr<TLOG> log;
  int progress = 0;
  int progressMax = 100;  // the designed range of the window's bar

  std::string FolderText(FolderPanel panel) override { return folders[panel]; }
  Options CurrentOptions() override { return options; }
  RunFields& Fields() override { return fields; }
  TLOG& Log() override { return *log; }
  void SetBusy(BusyKind, bool) override {}
  // As the window's bar: a new range keeps the position, clamped into it; positions beyond the
  // range are taken to its end.
  void SetProgressMax(int maximum) override;
  void SetProgress(int position) override;
  void StepProgress() override { SetProgress(progress + 1); }
  void ProcessMessages() override {}
};

}  // namespace orimo
