/*
 * Prompts for a file whose capture date could not be read. The constructor builds a red banner,
 * two text lines, a path panel, a reason line, one picture box and four buttons, and ties each
 * button to an answer code. Every showing runs FormShow, which sets the default answer, loads the
 * picture chosen by CurrentExt, shows SourceFile and picks the reason line for ExifFailStage. A
 * button press passes its code to Answer, which stores it and closes the dialog.
 */
#include "prompts/unit3.h"

#include <QLabel>

#include "core/run_host.h"
#include "prompts/prompt_widgets.h"

namespace orimo {

namespace {

// The reason line for each stage at which reading the capture date stopped.
const char* ReasonLine(int stage) {
  // Only stages 1 to 4 have a line; any other value gives nullptr.
  switch (stage) {
    case 1: return "※　Exifキーワード未検出";
    case 2: return "※　[II]もしくは[MM]マーク未検出";
    case 3: return "※　[Exif-IFD0(main image)] 終端タグ未検出";
    case 4: return "※　[Exif-Sub-IFD] DateTimeOriginal(0x9003)未検出";
    default: return nullptr;
  }
}

}  // namespace

TForm3::TForm3(RunFields& fields, QWidget* parent)
    : PromptDialog(fields, QStringLiteral("Exif規格外ファイル検出"), parent) {
  Panel1 = MakeBanner(QStringLiteral("撮影日情報の取得に失敗しました！"), QColor(0xFF, 0x00, 0x00), {8, 8, 641, 41});
  Label1 = MakeTextLine(QStringLiteral("対象のファイルから撮影日情報の取得に失敗しました。"), {8, 56, 641, 12});
  Label2 = MakeTextLine(QStringLiteral("変更を継続しますか？"), {8, 80, 641, 12});
  Panel3 = MakeSunkenPanel(Qt::white, {8, 104, 641, 25});
  // Yellow bold 16-pixel text on a face in the palette's button-text colour.
  Panel2 = MakeSunkenPanel(palette().color(QPalette::ButtonText), {8, 136, 641, 33});
  QFont reasonFont = font();
  reasonFont.setPixelSize(16);
  reasonFont.setBold(true);
  Panel2->setFont(reasonFont);
  Panel2->setTextColor(QColor(0xFF, 0xFF, 0x00));
  Image1 = MakePictureBox({160, 184, 320, 240});

  // Four 160-pixel buttons side by side, from x 8 to 648.
  BitBtn1 = MakeButton(ProhibitionPicture(), QStringLiteral("中止"), {8, 464, 160, 50});
  BitBtn2 = MakeButton(GearPicture(), QStringLiteral("継続（コピーしない）"), {168, 464, 160, 50});
  BitBtn3 = MakeButton(TrianglePicture(), QStringLiteral("以降、検出しても継続"), {328, 464, 160, 50});
  BitBtn4 = MakeButton(FloppyOnHandPicture(), QStringLiteral("Exif規格外フォルダへコピー"), {488, 464, 160, 50});
  setTabOrder(BitBtn1, BitBtn2);
  setTabOrder(BitBtn2, BitBtn3);
  setTabOrder(BitBtn3, BitBtn4);
  // The first showing focuses 中止; later showings return to the button focused when the previous
  // one was answered.
  firstFocus_ = BitBtn1;

  connect(BitBtn1, &QPushButton::clicked, this, &TForm3::Action1Execute);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm3::Action2Execute);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm3::Action3Execute);
  connect(BitBtn4, &QPushButton::clicked, this, &TForm3::Action4Execute);
}

void TForm3::Action1Execute() { Answer(AnswerAbort); }
void TForm3::Action2Execute() { Answer(AnswerSkip); }
void TForm3::Action3Execute() { Answer(AnswerContinueAlways); }
void TForm3::Action4Execute() { Answer(AnswerToSideFolder); }

void TForm3::FormShow() {
  // Esc is ignored, so only the window's close button ends a showing with this default.
  fields_.PromptAnswer = AnswerSkip;  // what closing without a button answers
  // CurrentExt is matched exactly against ".jpg" and ".bmp"; any other type, such as a video,
  // shows the placeholder picture instead.
  if (fields_.CurrentExt == ".jpg") {
    PutPicture(Image1, LoadPicture(PictureKind::Jpeg, fields_.SourceFile));
  } else if (fields_.CurrentExt == ".bmp") {
    PutPicture(Image1, LoadPicture(PictureKind::Bitmap, fields_.SourceFile));
  } else {
    PutPicture(Image1, LoadPicture(PictureKind::Bitmap, kPlaceholderPicture));
  }
  Panel3->setText(QString::fromStdString(fields_.SourceFile));  // always centred
  // A stage outside the table leaves the previous showing's line.
  if (const char* reason = ReasonLine(fields_.ExifFailStage)) Panel2->setText(QString::fromUtf8(reason));
  ProcessPendingEvents();
}

}  // namespace orimo
