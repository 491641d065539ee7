#include "cli_host.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "core/messages.h"
#include "platform/files.h"

namespace orimo::cli {
namespace {

// A copy needs its source open for reading, and only a regular file is copied: the prediction
// asks the same of the source, without reading it.
bool CanCopyFrom(const SourceFile& source) { return source.ok(); }

}  // namespace

bool DryRunFiles::Taken(const std::string& path) const { return taken_.count(path) > 0 || Exists(path); }

std::string DryRunFiles::WouldHold(const std::string& path) const {
  auto it = taken_.find(path);
  return it == taken_.end() ? path : it->second;
}

bool DryRunFiles::IsDirectory(const std::string& path) {
  return folders_.count(path) > 0 || orimo::IsDirectory(path);
}

bool DryRunFiles::MakeFolder(const std::string& path) {
  if (Taken(path) || folders_.count(path)) return false;
  folders_.insert(path);
  return true;
}

bool DryRunFiles::CopyNew(const SourceFile& from, const std::string& to) {
  auto slash = to.rfind('/');
  std::string folder = slash == std::string::npos ? "." : to.substr(0, slash);
  if (Taken(to) || !IsDirectory(folder) || !CanCopyFrom(from)) return false;
  taken_[to] = from.path();
  return true;
}

bool DryRunFiles::CopyReplacing(const SourceFile& from, const std::string& to) {
  if (!CanCopyFrom(from)) return false;
  taken_[to] = from.path();
  return true;
}

bool DryRunFiles::RenameNoReplace(const std::string& from, const std::string& to) {
  return Exists(from) && !Taken(to);
}

CliHost::CliHost(const std::string& baseDir, bool dryRun)
    // A dry run logs nothing: its log has no file.
    : HeadlessHost(baseDir, !dryRun),
      dryRun_(dryRun),
      interactive_(Interactive()),
      progressShown_(::isatty(STDERR_FILENO) != 0) {}

bool CliHost::Interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO); }

void CliHost::SetProgress(int position) {
  HeadlessHost::SetProgress(position);
  if (!progressShown_) return;
  if (progress == 0)
    std::fprintf(stderr, "\r\033[K");
  else
    std::fprintf(stderr, "\r%s %d / %d\033[K", fields.CurrentExt.c_str(), progress, progressMax);
  std::fflush(stderr);
}

bool CliHost::AskOkCancel(const std::string& text, const std::string& caption) {
  if (assumeYes) return true;
  if (!interactive_) return false;
  std::cerr << caption << ": " << text << " [y/N] " << std::flush;
  std::string answer;
  std::getline(std::cin, answer);
  return answer == "y" || answer == "Y" || answer == "yes";
}

bool CliHost::AskYesNo(const std::string& text, const std::string& caption) {
  // A failed entry is reported. On a terminal the window's question follows, and No ends the
  // type's walk as it does there; without one nobody can answer, and the walk goes on.
  if (progressShown_) std::cerr << "\r\033[K";  // off the progress line
  std::cerr << caption << " " << text << "\n";
  if (!interactive_) return true;
  for (;;) {
    std::cerr << "[y/n] " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;  // end of input stops, as No does
    if (answer == "y" || answer == "Y" || answer == "yes") return true;
    if (answer == "n" || answer == "N" || answer == "no") return false;
  }
}

int CliHost::AskChoice(const std::string& title, const char* const* buttons, const int* codes, int count) {
  std::cerr << title << "\n";
  for (int i = 0; i < count; ++i) std::cerr << "  " << codes[i] << ") " << buttons[i] << "\n";
  for (;;) {
    std::cerr << "> " << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return AnswerSkip;  // end of input: the close box
    for (int i = 0; i < count; ++i)
      if (answer == std::to_string(codes[i])) return codes[i];
  }
}

bool CliHost::ConfirmDeletingUnique(int, const std::vector<std::string>&) { return evenUnique; }

void CliHost::ShowDuplicatePrompt() {
  fields.PromptAnswer = AnswerSkip;
  int answer = onClashIdentical;
  ContentComparison verdict = ContentComparison::Unreadable;
  // Comparing costs a read of both files: only when the answer or the question depends on it.
  if (onClashIdentical != onClashDifferent || (answer == kAsk && !dryRun_)) {
    // A dry run compares with what an earlier entry would have copied under the name.
    const std::string target = dryRun_ ? dryFiles_.WouldHold(fields.TargetFile) : fields.TargetFile;
    verdict = CompareContent(fields.SourceFile, target);
    answer = verdict == ContentComparison::Same ? onClashIdentical : onClashDifferent;
  }
  if (answer != kAsk) {
    fields.PromptAnswer = answer;
  } else if (!dryRun_) {
    static const char* const kButtons[] = {"中止", "継続（コピーしない）", "以降、重複しても継続",
                                           "再確認フォルダへコピー", "継続（今回のみ上書き）"};
    static const int kCodes[] = {0, 1, 2, 3, 4};
    const char* line = verdict == ContentComparison::Same        ? messages::kSameContent
                       : verdict == ContentComparison::Different ? messages::kDifferentContent
                                                                 : messages::kCannotCompare;
    fields.PromptAnswer = AskChoice("ファイル名の重複を検出しました！\n  " + fields.SourceFile + "\n  " +
                                        fields.TargetFile + "\n  " + line,
                                    kButtons, kCodes, 5);
  }
}

void CliHost::ShowNonExifPrompt() {
  fields.PromptAnswer = AnswerSkip;
  if (onUnreadable != kAsk) {
    fields.PromptAnswer = onUnreadable;
  } else if (!dryRun_) {
    static const char* const kButtons[] = {"中止", "継続（コピーしない）", "以降、検出しても継続",
                                           "Exif規格外フォルダへコピー"};
    static const int kCodes[] = {0, 1, 2, 3};
    fields.PromptAnswer = AskChoice("撮影日情報の取得に失敗しました！ (stage " +
                                         std::to_string(fields.ExifFailStage) + ")\n  " + fields.SourceFile,
                                     kButtons, kCodes, 4);
  }
}

}  // namespace orimo::cli
