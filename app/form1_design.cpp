// TForm1's design, what a form file holds: the window's face, the pages and their controls with
// their designed places, captions, colours and pictures, the actions and menus, and which handler
// each control runs. The handlers themselves are in unit1.cpp.
#include "app/unit1.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMenuBar>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "app/widgets.h"
#include "core/options.h"

namespace orimo {
namespace {

// The same face the application object sets. CreateFace sets it again at 12 pixels, and TitleFont
// uses it at 16 pixels bold for the title panels.
const char* const kFontFamily = "IPAPGothic";
// The tooltip that the folder lambda in CreatePages gives to each of the four folder panels that
// take drops.
const char* const kDropHint = "ここにフォルダをドロップ！";

// The designed places (left, top, width, height) of the controls that stretch with the window's
// width, at the designed outer width: creation places them there, and StretchWithWidth from there.
constexpr QRect kPanel5{8, 16, 481, 32};
constexpr QRect kPanel1{104, 48, 385, 57};
constexpr QRect kPanel6{8, 120, 481, 32};
constexpr QRect kPanel2{104, 152, 385, 57};
// BitBtn3 and BitBtn8 share one place, but they sit on different pages, so they never overlap.
constexpr QRect kBitBtn3{8, 223, 481, 65};
constexpr QRect kPanel7{112, 16, 377, 32};
constexpr QRect kPanel8{208, 48, 280, 57};
constexpr QRect kPanel9{112, 120, 377, 32};
constexpr QRect kPanel10{208, 152, 280, 57};
constexpr QRect kBitBtn8{8, 223, 481, 65};
// The two mark groups keep their distance to the window's right edge.
constexpr QRect kGroupBox2{154, 16, 337, 81};
// Unlike the panels, the two groups keep their width; StretchWithWidth only moves their left edge.
// At an outer width of 527 (delta 10), GroupBox3 moves from x 154 to x 164.
constexpr QRect kGroupBox3{154, 104, 337, 81};

// Tabs of the page control are 100 × 20, whatever their captions need; the captions get the
// whole tab, as the style's padding would cut the longer ones.
class PageControl : public QTabWidget {
 public:
  explicit PageControl(QWidget* parent) : QTabWidget(parent) {
    // Borders included: 98 + 2 wide, 17 + 1 + 2 (the lift of the unselected tabs) high. The
    // selected tab stands higher and takes the page's face, so the shown page is told apart.
    tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { width: 98px; height: 17px; padding: 0px; margin-top: 2px;"
        " border: 1px solid #a0a0a0; border-bottom: none;"
        " border-top-left-radius: 2px; border-top-right-radius: 2px; background: #e1e1e1; }"
        "QTabBar::tab:selected { height: 19px; margin-top: 0px; background: #f0f0f0; }"
        "QTabBar::tab:!selected:hover { background: #e9e9e9; }"));
    // Without these, the bar could shorten long captions or spread the tabs across its width, and
    // the tabs would lose their fixed 100-pixel width.
    tabBar()->setElideMode(Qt::ElideNone);
    tabBar()->setExpanding(false);
  }
};

// A fresh font on each call, so each title panel holds its own copy.
QFont TitleFont() {
  QFont f(kFontFamily);
  f.setPixelSize(16);
  f.setBold(true);
  return f;
}

// Window shows only on widgets that fill their background, which the pages turn on below;
// WindowText colours the caption.
void Colour(QWidget* w, QColor background, QColor text) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, background);
  pal.setColor(QPalette::WindowText, text);
  w->setPalette(pal);
}

}  // namespace

void TForm1::CreateFace() {
  QFont font(kFontFamily);
  font.setPixelSize(12);
  setFont(font);
  Colour(this, QColor(0xF0, 0xF0, 0xF0), Qt::black);  // clBtnFace
  // resize sets the client size; PlaceOnScreen later takes the frame off so that the outer size
  // matches the design.
  resize(kDesignWidth, kDesignHeight);
  // Group captions sit on the frame line, so the designed child positions hold.
  setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid #a0a0a0; border-radius: 2px; margin-top: 6px; }"
                               "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                               " left: 7px; top: 0px; padding: 0px 2px; }"));
  // Must come before CreateActions and CreateMenus, which index ImageList1 with pictures 0 to 7
  // and no bounds check.
  ImageList1 = MakeImageList();
}

void TForm1::CreateActions() {
  struct Def {
    QAction** action;
    const char* caption;
    int picture;
    void (TForm1::*execute)();
  };
  // Each row gives the action's field, caption, ImageList1 picture and handler. Action6 and
  // Action7 share a caption and picture, and differ only in the mark they restore.
  const Def defs[] = {
      {&Action1, "整理元", 0, &TForm1::Action1Execute},
      {&Action2, "整理先", 1, &TForm1::Action2Execute},
      {&Action3, "日付ファイル名に変更＆整理開始", 2, &TForm1::Action3Execute},
      {&Action4, "「＠」一括削除", 3, &TForm1::Action4Execute},
      {&Action5, "「x2」一括削除", 3, &TForm1::Action5Execute},
      {&Action6, "元に戻す", 4, &TForm1::Action6Execute},
      {&Action7, "元に戻す", 4, &TForm1::Action7Execute},
      {&Action8, "変換元", 0, &TForm1::Action8Execute},
      {&Action9, "変換先", 1, &TForm1::Action9Execute},
      {&Action10, "サイズ変換開始", 2, &TForm1::Action10Execute},
  };
  for (const Def& d : defs) {
    *d.action = new QAction(ImageList1[static_cast<std::size_t>(d.picture)], QString::fromUtf8(d.caption), this);
    // Every action runs its handler through AtEdge, so a PlatformError it raises ends in the error
    // box. The inner lambda captures by reference, which holds because it runs at once.
    connect(*d.action, &QAction::triggered, this, [this, execute = d.execute] { AtEdge([&] { (this->*execute)(); }); });
  }
}

// Needs the actions from CreateActions, because the button lambda binds each button to one.
void TForm1::CreatePages() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  PageControl1 = new PageControl(central);
  ProgressBar1 = new QProgressBar(central);
  ProgressBar1->setFixedHeight(25);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  // Stretch 1 gives the page control all spare height; the progress bar keeps its fixed 25 pixels.
  layout->addWidget(PageControl1, 1);
  layout->addWidget(ProgressBar1);
  setCentralWidget(central);

  TabSheet1 = new QWidget;
  TabSheet3 = new QWidget;
  TabSheet2 = new QWidget;
  // The tab order differs from the numbering: the second tab is TabSheet3 and the third is
  // TabSheet2.
  PageControl1->addTab(TabSheet1, QStringLiteral("整理実行"));
  PageControl1->addTab(TabSheet3, QStringLiteral("JPEGサイズ変更"));
  PageControl1->addTab(TabSheet2, QStringLiteral("環境設定＆削除"));
  for (QWidget* page : {TabSheet1, TabSheet3, TabSheet2}) {
    page->setAutoFillBackground(true);
    Colour(page, QColor(0xF0, 0xF0, 0xF0), Qt::black);
  }

  // Titles have a 2-pixel bevel and a pointing cursor because clicking one opens its folder
  // (Panel5Click and the others below).
  auto title = [](QWidget* page, const char* caption, QRect place, QColor background, QColor text) {
    auto* p = new Panel(QString::fromUtf8(caption), Panel::Bevel::RaisedSunken, page, 2);
    p->setGeometry(place);
    p->setFont(TitleFont());
    Colour(p, background, text);
    p->setCursor(Qt::PointingHandCursor);
    return p;
  };
  // LoadSettingsIntoControls later replaces this caption with the saved folder.
  auto folder = [](QWidget* page, QRect place) {
    auto* p = new Panel(QStringLiteral("***"), Panel::Bevel::RaisedSunken, page);
    p->setGeometry(place);
    p->setToolTip(QString::fromUtf8(kDropHint));
    p->setAutoFillBackground(false);
    return p;
  };
  // The button draws ButtonPicture's larger picture, not the action's icon. With above false the
  // picture sits left of the caption.
  auto button = [](QAction* action, int picture, bool above, QWidget* parent, QRect place) {
    auto* b = new ActionButton(action, ButtonPicture(picture), above, parent);
    b->setGeometry(place);
    return b;
  };

  // 整理実行
  const QColor clHighlight(0x33, 0x99, 0xFF);
  const QColor clInactiveCaptionText(0xD8, 0xE4, 0xF8);
  const QColor clInfoBk(0xFF, 0xFF, 0xE1);
  Panel5 = title(TabSheet1, "整理元フォルダ", kPanel5, Qt::yellow, Qt::red);
  BitBtn1 = button(Action1, 0, false, TabSheet1, {8, 48, 97, 57});
  Panel1 = folder(TabSheet1, kPanel1);
  Panel6 = title(TabSheet1, "整理先フォルダ", kPanel6, clHighlight, QColor(0x00, 0xFF, 0x00));
  BitBtn2 = button(Action2, 1, false, TabSheet1, {8, 152, 97, 57});
  Panel2 = folder(TabSheet1, kPanel2);
  BitBtn3 = button(Action3, 2, false, TabSheet1, kBitBtn3);

  // JPEGサイズ変更
  QStringList sizes;
  // The radio index equals the preset's index in kResizePresets; CurrentOptions reads sizePreset
  // straight from RadioGroup3's ItemIndex.
  for (const ResizePreset& preset : kResizePresets) sizes << QString::fromUtf8(preset.caption);
  RadioGroup3 = new RadioGroup(QStringLiteral("伸縮するサイズ"), sizes, TabSheet3);
  RadioGroup3->setGeometry(6, 16, 99, 194);
  RadioGroup3->SetItemIndex(2);  // as designed; no handler is attached yet
  Panel7 = title(TabSheet3, "変換元フォルダ", kPanel7, clInfoBk, Qt::red);
  BitBtn9 = button(Action8, 0, false, TabSheet3, {112, 48, 97, 57});
  Panel8 = folder(TabSheet3, kPanel8);
  Panel9 = title(TabSheet3, "変換先フォルダ", kPanel9, clInactiveCaptionText, Qt::blue);
  BitBtn10 = button(Action9, 1, false, TabSheet3, {112, 152, 97, 57});
  Panel10 = folder(TabSheet3, kPanel10);
  BitBtn8 = button(Action10, 5, false, TabSheet3, kBitBtn8);

  // 環境設定＆削除
  GroupBox1 = new QGroupBox(QStringLiteral("対象ファイル形式"), TabSheet2);
  GroupBox1->setGeometry(8, 16, 130, 257);
  // This order must match TypeBoxes, since settings load and CurrentOptions pair the boxes with
  // the option types by position. CheckBox3 and CheckBox4 are the mark options, not types.
  const std::pair<QCheckBox**, const char*> types[] = {{&CheckBox1, "JPEG"}, {&CheckBox2, "BMP"}, {&CheckBox5, "MOV"},
                                                       {&CheckBox6, "AVI"},  {&CheckBox7, "MP4"}, {&CheckBox8, "3G2"}};
  int top = 25;
  for (auto [box, caption] : types) {
    *box = new QCheckBox(QString::fromUtf8(caption), GroupBox1);
    (*box)->setGeometry(16, top, 97, 17);
    // Tops run 25, 60, 95, 130, 165, 200; the last box ends at 217, inside the 257-high group.
    top += 35;
  }
  // Ticked before any handler is connected, so it runs no rule. CheckBox1 gets no handler at all.
  CheckBox1->setChecked(true);
  Panel3 = new Panel(QString(), Panel::Bevel::None, TabSheet2);
  Panel3->setGeometry(118, 24, 17, 17);
  Panel3->setAutoFillBackground(false);
  Panel3->setCursor(Qt::PointingHandCursor);

  // Index 0 is the capture date and 1 the file date. LoadSettingsIntoControls sets the index from
  // the DateBasis value cast to int, so the enum's values must follow this order.
  RadioGroup1 = new RadioGroup(QStringLiteral("整理基準"), {QStringLiteral("撮影日（Exif)"), QStringLiteral("ファイル更新日")},
                               TabSheet2);
  RadioGroup1->setGeometry(152, 192, 130, 81);
  RadioGroup1->SetItemIndex(0);

  // The two mark groups, each with its mark option, its bulk delete and its restore.
  auto markGroup = [&](const char* caption, QRect place, QCheckBox*& mark, QAction* remove, ActionButton*& removeButton,
                       QAction* restore, ActionButton*& restoreButton) {
    // The mark box and both buttons are placed in the group's own coordinates, so moving the group
    // carries them along.
    auto* group = new QGroupBox(QString::fromUtf8(caption), TabSheet2);
    group->setGeometry(place);
    mark = new QCheckBox(QStringLiteral("マークを付ける"), group);
    mark->setGeometry(16, 34, 105, 17);
    // Ticked by default; as with the type boxes, LoadSettingsIntoControls then sets the saved
    // value.
    mark->setChecked(true);
    removeButton = button(remove, 3, true, group, {124, 15, 97, 57});
    restoreButton = button(restore, 4, true, group, {228, 15, 97, 57});
    return group;
  };
  GroupBox2 = markGroup("整理済みファイル", kGroupBox2, CheckBox3, Action4, BitBtn4, Action6, BitBtn5);
  // In this second group BitBtn7 is the delete button and BitBtn6 the restore button, the reverse
  // of their numbers' order in the first.
  GroupBox3 = markGroup("重複検出ファイル", kGroupBox3, CheckBox4, Action5, BitBtn7, Action7, BitBtn6);

  Panel4 = new Panel(QString(), Panel::Bevel::None, TabSheet2);
  Panel4->setGeometry(156, 164, 17, 17);
  Panel4->setAutoFillBackground(false);
  Panel4->setCursor(Qt::PointingHandCursor);
  // raise keeps both small shortcut panels above the group boxes they overlap, whatever the order
  // of creation.
  Panel3->raise();
  Panel4->raise();

  // Handlers, attached after the designed state so that only real changes run them.
  connect(CheckBox2, &QCheckBox::toggled, this, &TForm1::CheckBox2Click);
  // toggled passes a bool that these handlers drop. CheckBox1, CheckBox3 and CheckBox4 are not
  // connected, so toggling them runs nothing here.
  connect(CheckBox5, &QCheckBox::toggled, this, &TForm1::CheckBox5Click);
  connect(CheckBox6, &QCheckBox::toggled, this, &TForm1::CheckBox6Click);
  connect(CheckBox7, &QCheckBox::toggled, this, &TForm1::CheckBox7Click);
  connect(CheckBox8, &QCheckBox::toggled, this, &TForm1::CheckBox8Click);
  // ApplyDateBasisRule writes no settings, so it needs no AtEdge. RadioGroup3Click writes ModSize,
  // which can raise a PlatformError, so it runs through AtEdge.
  RadioGroup1->OnClick = [this] { RadioGroup1Click(); };
  RadioGroup3->OnClick = [this] { AtEdge([this] { RadioGroup3Click(); }); };

  // Folder shortcuts report through Notice inside OpenFolder rather than through the error box.
  Panel5->OnClick = [this] { Panel5Click(); };
  Panel6->OnClick = [this] { Panel6Click(); };
  Panel7->OnClick = [this] { Panel7Click(); };
  Panel9->OnClick = [this] { Panel9Click(); };
  Panel3->OnClick = [this] { Panel3Click(); };
  Panel4->OnClick = [this] { Panel4Click(); };
}

void TForm1::CreateMenus() {
  auto entry = [this](QMenu* menu, const char* caption, int picture) {
    QAction* a = menu->addAction(ImageList1[static_cast<std::size_t>(picture)], QString::fromUtf8(caption));
    return a;
  };
  FileMenu = menuBar()->addMenu(QStringLiteral("ファイル"));
  // N1, N2 and N7 have empty captions because BindMenuEntry, called with false, makes them show
  // the action's caption; N8 keeps its own.
  N1 = entry(FileMenu, "", 0);
  N2 = entry(FileMenu, "", 1);
  N7 = entry(FileMenu, "", 0);
  N8 = entry(FileMenu, "変換後", 1);
  Exit1 = entry(FileMenu, "終了", 6);
  BindMenuEntry(N1, Action1, false);
  BindMenuEntry(N2, Action2, false);
  BindMenuEntry(N7, Action8, false);
  BindMenuEntry(N8, Action9, true);
  // While a run is busy, closeEvent defers the close until the run ends.
  connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);

  FolderMenu = menuBar()->addMenu(QStringLiteral("ディレクトリ参照"));
  N3 = entry(FolderMenu, "整理元フォルダ", 0);
  N4 = entry(FolderMenu, "整理先フォルダ", 0);
  Exif1 = entry(FolderMenu, "Exif規格外フォルダ", 0);
  N6 = entry(FolderMenu, "重複再確認フォルダ", 0);
  N9 = entry(FolderMenu, "変換元フォルダ", 0);
  N10 = entry(FolderMenu, "変換先フォルダ", 0);
  connect(N3, &QAction::triggered, this, &TForm1::N3Click);
  connect(N4, &QAction::triggered, this, &TForm1::N4Click);
  connect(Exif1, &QAction::triggered, this, &TForm1::Exif1Click);
  connect(N6, &QAction::triggered, this, &TForm1::N6Click);
  connect(N9, &QAction::triggered, this, &TForm1::N9Click);
  connect(N10, &QAction::triggered, this, &TForm1::N10Click);

  HelpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ"));
  N5 = entry(HelpMenu, "簡易マニュアルを見る", 7);
  connect(N5, &QAction::triggered, this, &TForm1::N5Click);
}

void TForm1::StretchWithWidth() {
  // resizeEvent calls this too, and the controls are null until CreatePages has made them.
  if (!Panel1) return;
  // Measured against the outer width, so the designed sizes hold at the designed window size
  // whatever frame the window manager draws.
  const int delta = frameGeometry().width() - kDesignWidth;
  const std::pair<QWidget*, QRect> stretching[] = {
      {Panel5, kPanel5}, {Panel1, kPanel1}, {Panel6, kPanel6}, {Panel2, kPanel2}, {BitBtn3, kBitBtn3},
      {Panel7, kPanel7}, {Panel8, kPanel8}, {Panel9, kPanel9}, {Panel10, kPanel10}, {BitBtn8, kBitBtn8},
  };
  // Only the right edge moves. At an outer width of 617 (delta 100), kPanel1's width grows from
  // 385 to 485; a narrower window gives a negative delta and shrinks them.
  for (auto [widget, place] : stretching) widget->setGeometry(place.adjusted(0, 0, delta, 0));
  GroupBox2->move(kGroupBox2.topLeft() + QPoint(delta, 0));
  GroupBox3->move(kGroupBox3.topLeft() + QPoint(delta, 0));
}

}  // namespace orimo
