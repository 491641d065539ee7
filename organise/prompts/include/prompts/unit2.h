#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "platform/files.h"
#include "prompts/prompt_dialog.h"

class QLabel;
template <typename T>
class QFutureWatcher;

namespace orimo {

struct RunFields;
class PictureButton;
class PromptPanel;

// The duplicate-name prompt "ファイル重複検出": the file being organised beside the file that
// holds its date name. Created once, shown with exec() for every clash; the answer is left in
// RunFields::PromptAnswer.
class TForm2 : public PromptDialog {
  Q_OBJECT
 public:
  explicit TForm2(RunFields& fields, QWidget* parent = nullptr);

  // Paths at least this many CP932 bytes long are right-aligned so their file names show.
  static constexpr std::size_t kRightAlignBytes = 48;

  PromptPanel* Panel1;  // banner
  QLabel* Label1;
  QLabel* Label2;
  PromptPanel* Panel2;  // SourceFile
  PromptPanel* Panel3;  // TargetFile
  QLabel* Image1;       // picture of SourceFile
  QLabel* Image2;       // picture of TargetFile
  PictureButton* BitBtn1;  // 中止
  PictureButton* BitBtn2;  // 継続（コピーしない）
  PictureButton* BitBtn3;  // 以降、重複しても継続
  PictureButton* BitBtn4;  // 再確認フォルダへコピー
  PictureButton* BitBtn5;  // 継続（今回のみ上書き）
  // Whether SourceFile and TargetFile hold the same bytes, between the two pictures: "同じ内容の
  // ファイルです", "内容が異なります" or "比較できません", and a neutral line while comparing.
  QLabel* ContentLine;

  // The comparison behind ContentLine. It runs on a worker thread, so that two large videos
  // never hold up the prompt, and is asked to stop once its prompt has been answered. Tests put
  // one here that they hold back.
  std::function<ContentComparison(const std::string& a, const std::string& b, std::stop_token stop)> compareContent;

  ~TForm2() override;

  void Action1Execute();
  void Action2Execute();
  void Action3Execute();
  void Action4Execute();
  void Action5Execute();

 protected:
  void FormShow() override;
  void hideEvent(QHideEvent* event) override;

 private:
  void CompareContentInBackground();
  void ShowVerdict();

  std::stop_source comparing_;
  // Follows this showing's comparison only: a new one drops what an earlier one would report.
  QFutureWatcher<ContentComparison>* comparison_;
};

}  // namespace orimo
