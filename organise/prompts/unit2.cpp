#include "prompts/unit2.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QtConcurrent/QtConcurrentRun>

#include <new>

#include "core/messages.h"
#include "core/run_host.h"
#include "prompts/prompt_widgets.h"
#include "platform/cp932.h"

namespace orimo {

namespace {

QString VerdictText(ContentComparison verdict) {
  switch (verdict) {
    case ContentComparison::Same: return QString::fromUtf8(messages::kSameContent);
    case ContentComparison::Different: return QString::fromUtf8(messages::kDifferentContent);
    case ContentComparison::Unreadable: break;
  }
  return QString::fromUtf8(messages::kCannotCompare);
}

void ShowPath(PromptPanel* panel, const std::string& path) {
  panel->setText(QString::fromStdString(path));
  panel->setAlignment(Cp932Length(path) >= TForm2::kRightAlignBytes ? Qt::AlignRight : Qt::AlignHCenter);
}

}  // namespace

TForm2::TForm2(RunFields& fields, QWidget* parent)
    : PromptDialog(fields, QStringLiteral("ファイル重複検出"), parent) {
  Panel1 = MakeBanner(QStringLiteral("ファイル名の重複を検出しました！"), QColor(0x00, 0x00, 0xFF), {8, 8, 641, 41});
  Label1 = MakeTextLine(
      QStringLiteral("変更しようとしたファイル名（撮影日）と同一名称のファイルが既に整理先に存在します。"),
      {8, 56, 641, 12});
  Label2 = MakeTextLine(QStringLiteral("変更を継続しますか？"), {8, 80, 641, 12});
  Panel2 = MakeSunkenPanel(Qt::white, {8, 104, 289, 25});
  Panel3 = MakeSunkenPanel(palette().color(QPalette::HighlightedText), {352, 104, 292, 25});
  Image1 = MakePictureBox({32, 136, 240, 320});
  Image2 = MakePictureBox({376, 136, 240, 320});

  // Left to right: stop, overwrite once, skip, go on always, copy to the recheck folder.
  BitBtn1 = MakeButton(ProhibitionPicture(), QStringLiteral("中止"), {8, 464, 128, 50});
  BitBtn5 = MakeButton(GearPicture(), QStringLiteral("継続（今回のみ上書き）"), {136, 464, 128, 50});
  BitBtn2 = MakeButton(GearPicture(), QStringLiteral("継続（コピーしない）"), {264, 464, 128, 50});
  BitBtn3 = MakeButton(TrianglePicture(), QStringLiteral("以降、重複しても継続"), {392, 464, 128, 50});
  BitBtn4 = MakeButton(FloppyOnHandPicture(), QStringLiteral("再確認フォルダへコピー"), {520, 464, 128, 50});
  // The strip between the two pictures is the one place no designed control takes.
  ContentLine = MakeTextLine(QString(), {276, 136, 96, 320});
  ContentLine->setWordWrap(true);
  compareContent = [](const std::string& a, const std::string& b, std::stop_token stop) {
    return CompareContent(a, b, stop);
  };
  comparison_ = new QFutureWatcher<ContentComparison>(this);
  connect(comparison_, &QFutureWatcherBase::finished, this, &TForm2::ShowVerdict);
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);
  setTabOrder(BitBtn3, BitBtn4);
  setTabOrder(BitBtn4, BitBtn5);
  firstFocus_ = BitBtn1;

  connect(BitBtn1, &QPushButton::clicked, this, &TForm2::Action1Execute);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm2::Action2Execute);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm2::Action3Execute);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm2::Action4Execute);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm2::Action5Execute);
}

TForm2::~TForm2() { comparing_.request_stop(); }

void TForm2::Action1Execute() { Answer(AnswerAbort); }
void TForm2::Action2Execute() { Answer(AnswerSkip); }
void TForm2::Action3Execute() { Answer(AnswerContinueAlways); }
void TForm2::Action4Execute() { Answer(AnswerToSideFolder); }
void TForm2::Action5Execute() { Answer(AnswerOverwriteOnce); }

void TForm2::FormShow() {
  fields_.PromptAnswer = AnswerSkip;  // what closing without a button answers
  if (fields_.CurrentExt == ".jpg") {
    // The JPEG decoder whatever the names end in: the run's type decides.
    PutPicture(Image1, LoadPicture(PictureKind::Jpeg, fields_.SourceFile));
    PutPicture(Image2, LoadPicture(PictureKind::Jpeg, fields_.TargetFile));
  } else if (fields_.CurrentExt == ".bmp") {
    PutPicture(Image1, LoadPicture(PictureKind::Bitmap, fields_.SourceFile));
    PutPicture(Image2, LoadPicture(PictureKind::Bitmap, fields_.TargetFile));
  } else {
    // Videos are never opened; one placeholder (and at most one error box) serves both sides.
    const std::optional<QImage> placeholder = LoadPicture(PictureKind::Bitmap, kPlaceholderPicture);
    PutPicture(Image1, placeholder);
    PutPicture(Image2, placeholder);
  }
  ShowPath(Panel2, fields_.SourceFile);
  ShowPath(Panel3, fields_.TargetFile);
  CompareContentInBackground();
  ProcessPendingEvents();
}

void TForm2::hideEvent(QHideEvent* event) {
  comparing_.request_stop();  // answered: what the files hold no longer matters
  PromptDialog::hideEvent(event);
}

void TForm2::CompareContentInBackground() {
  comparing_.request_stop();
  comparing_ = std::stop_source();
  ContentLine->setText(QStringLiteral("内容を比較中…"));
  // The worker holds its own copies of the paths and of the comparison: the dialog may be
  // answered, shown again or gone before it ends.
  comparison_->setFuture(QtConcurrent::run([compare = compareContent, source = fields_.SourceFile,
                                            target = fields_.TargetFile, stop = comparing_.get_token()] {
    try {
      return compare(source, target, stop);
    } catch (const std::bad_alloc&) {
      return ContentComparison::Unreadable;
    }
  }));
}

void TForm2::ShowVerdict() {
  // Only while this showing waits for its answer.
  if (comparing_.stop_requested() || !comparison_->isFinished() || comparison_->future().resultCount() == 0) return;
  ContentLine->setText(VerdictText(comparison_->result()));
}

}  // namespace orimo
