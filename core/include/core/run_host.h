#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/options.h"
#include "platform/file_ops.h"

namespace orimo {

class TLOG;

// The four folder panels whose captions are the working folders.
enum class FolderPanel { OrganiseSource, OrganiseDestination, ResizeSource, ResizeDestination };

// Answer codes of the two organise prompts, stored in PromptAnswer.
enum PromptAnswerCode : std::int32_t {
  AnswerAbort = 0,
  AnswerSkip = 1,
  AnswerContinueAlways = 2,
  AnswerToSideFolder = 3,
  AnswerOverwriteOnce = 4,
};

// The main window's run-state fields, shared by the organise run and its prompts.
struct RunFields {
  std::string BaseDir;
  std::string SourceFile;
  std::string TargetFile;
  std::string CurrentExt;
  std::int32_t PromptAnswer = 0;
  std::int32_t ExifFailStage = 0;
};

enum class BusyKind { Organise, Resize };

// How every run reaches the window: the main window implements it, tests implement a fake.
// The runs never include a widget header.
class RunHost {
 public:
  virtual ~RunHost() = default;

  // The caption of a folder panel as it stands now (a drop during a run changes it).
  virtual std::string FolderText(FolderPanel panel) = 0;
  // The options as the controls show them now.
  virtual Options CurrentOptions() = 0;
  virtual RunFields& Fields() = 0;
  virtual TLOG& Log() = 0;

  virtual void SetBusy(BusyKind kind, bool busy) = 0;
  virtual void SetProgressMax(int maximum) = 0;
  virtual void SetProgress(int position) = 0;
  // One step on from where the bar stands, within its range.
  virtual void StepProgress() = 0;
  // Lets the window repaint and handle waiting input (drops, shortcuts) between files.
  virtual void ProcessMessages() = 0;

  // A notice: the text, caption "Orimo", OK.
  virtual void Notice(const std::string& text) = 0;
  // Questions with the buttons named; true for OK / Yes.
  virtual bool AskOkCancel(const std::string& text, const std::string& caption) = 0;
  virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
  // The general error box, for a platform error that ended a command; the command's result
  // carries the same text.
  virtual void ShowError(const std::string& text) = 0;
  // Asked by the "x2" delete when `count` of the marked files have no identical copy in the
  // destination or in Recheck, `firstNames` the first few of them: true deletes them as well.
  // The window asks its Yes/No question; orimo-cli answers from its options.
  virtual bool ConfirmDeletingUnique(int count, const std::vector<std::string>& firstNames);

  // The organise prompts, shown modally; each leaves its answer in Fields().PromptAnswer.
  virtual void ShowDuplicatePrompt() = 0;
  virtual void ShowNonExifPrompt() = 0;

  // The file changes of the organise run go through here (a dry run predicts them instead).
  virtual FileOps& Files() { return RealFileOps(); }
};

// Holds a run's busy state and leaves it however the run ends, a thrown platform error
// included, so that the window never stays locked.
class BusyScope {
 public:
  BusyScope(RunHost& host, BusyKind kind) : host_(host), kind_(kind) { host_.SetBusy(kind_, true); }
  ~BusyScope() { host_.SetBusy(kind_, false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  RunHost& host_;
  BusyKind kind_;
};

}  // namespace orimo
