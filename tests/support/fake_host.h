#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/headless_host.h"

namespace orimo::test {

// A window stand-in that records what a run asks of it and answers from scripts. The progress
// positions are recorded as the run sets them, unclamped.
class FakeHost : public HeadlessHost {
 public:
  // The log goes to `baseDir`/Log.txt; Fields().BaseDir is `baseDir`.
  explicit FakeHost(const std::string& baseDir) : HeadlessHost(baseDir) {}

  // Scripted answers, taken front first; when empty, prompts answer AnswerSkip and questions
  // answer OK / Yes.
  std::deque<int> duplicateAnswers;
  std::deque<int> nonExifAnswers;
  std::deque<bool> questionAnswers;
  // The file operations the runs use; the real ones when null.
  FileOps* files = nullptr;
  // Runs at every ProcessMessages call (count from 1), to act "during" a run.
  std::function<void(int call)> onProcessMessages;
  // Runs as a Yes/No question is asked, before it is answered.
  std::function<void()> onYesNo;

  // What happened, in order: "notice:TEXT", "okcancel:CAPTION:TEXT", "yesno:CAPTION:TEXT",
  // "error:TEXT", "duplicate:SOURCE|TARGET|EXT", "nonexif:SOURCE|STAGE|EXT", "busy:on/off".
  std::vector<std::string> events;
  std::vector<int> progressHistory;  // every position set
  int processCalls = 0;
  bool busy = false;

  void SetBusy(BusyKind kind, bool on) override;
  void SetProgressMax(int maximum) override { progressMax = maximum; }
  void SetProgress(int position) override {
    progress = position;
    progressHistory.push_back(position);
  }
  void ProcessMessages() override;
  void Notice(const std::string& text) override { events.push_back("notice:" + text); }
  bool AskOkCancel(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowError(const std::string& text) override { events.push_back("error:" + text); }
  void ShowDuplicatePrompt() override;
  void ShowNonExifPrompt() override;
  FileOps& Files() override { return files ? *files : RealFileOps(); }

  // The messages of Log.txt in order, without their time stamps (CP932 turned back to UTF-8).
  std::vector<std::string> LogMessages() const;
};

}  // namespace orimo::test
