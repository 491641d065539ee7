#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/headless_host.h"

namespace orimo::cli {

// How a prompt is answered from the terminal: a fixed answer, or ask (-1).
inline constexpr int kAsk = -1;

// A dry run's file changes: nothing is touched; the targets an earlier entry would take count
// as taken, so that a later entry's clash is predicted.
class DryRunFiles : public FileOps {
 public:
  bool IsDirectory(const std::string& path) override;
  bool MakeFolder(const std::string& path) override;
  bool CopyNew(const SourceFile& from, const std::string& to) override;
  bool CopyReplacing(const SourceFile& from, const std::string& to) override;
  bool RenameNoReplace(const std::string& from, const std::string& to) override;

  // The file whose bytes would stand at `path`: the source an earlier entry would copy there,
  // else `path` itself.
  std::string WouldHold(const std::string& path) const;

 private:
  bool Taken(const std::string& path) const;
  std::set<std::string> folders_;
  std::map<std::string, std::string> taken_;  // target -> the source copied there
};

// The window's part played on a terminal: prompts answered by options or asked on the terminal,
// progress on standard error, notices kept for the end of the run, when the command's result
// says where they belong.
class CliHost : public HeadlessHost {
 public:
  CliHost(const std::string& baseDir, bool dryRun);

  // The answer to a clash whose two files hold the same bytes, and to one whose files differ
  // or cannot be compared.
  int onClashIdentical = kAsk;
  int onClashDifferent = kAsk;
  int onUnreadable = kAsk;
  bool assumeYes = false;
  bool evenUnique = false;  // the "x2" delete takes files without an identical copy too
  std::vector<std::string> notices;

  void SetProgress(int position) override;
  void Notice(const std::string& text) override { notices.push_back(text); }
  bool AskOkCancel(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  // The command's result carries the error; main prints it with the file it belongs to.
  void ShowError(const std::string&) override {}
  bool ConfirmDeletingUnique(int count, const std::vector<std::string>& firstNames) override;
  void ShowDuplicatePrompt() override;
  void ShowNonExifPrompt() override;
  FileOps& Files() override { return dryRun_ ? static_cast<FileOps&>(dryFiles_) : RealFileOps(); }

  // True when standard input and standard error are a terminal that can be asked.
  static bool Interactive();

 private:
  int AskChoice(const std::string& title, const char* const* buttons, const int* codes, int count);

  bool dryRun_;
  bool interactive_;      // asked once per run, not once per file
  bool progressShown_;    // standard error is a terminal
  DryRunFiles dryFiles_;
};

}  // namespace orimo::cli
