/*
 * Drives the two prompt dialogs, TForm2 for a duplicate name and TForm3 for a file without usable
 * Exif, through a real Qt event loop, and checks what they store and show. Each dialog is built
 * over the fixture's RunFields and reads it again at every showing. A test can therefore change
 * SourceFile, TargetFile, CurrentExt or ExifFailStage between showings of one instance, and the
 * answer lands in PromptAnswer. ExecWhileOpen acts from inside exec(), ShowOnce fills a dialog
 * without a loop, and Record turns error boxes into entries in errors_. The last tests swap the
 * dialog's content comparison for HeldComparisons, to hold verdicts back and watch stopping and
 * stale results.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/run_host.h"
#include "prompts/prompt_widgets.h"
#include "prompts/unit2.h"
#include "prompts/unit3.h"
#include "platform/error.h"
#include "platform/files.h"
#include "jpeg/jpeg_codec.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::TempDir;
using test::WriteFile;

// QApplication keeps references to argc and argv, so they are statics that outlive it. The object
// is made on the first call only and left alive for all later tests, since Qt allows one
// application object per process.
void EnsureApplication() {
  static int argc = 1;
  static char name[] = "prompts_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

// Runs `act` once the dialog's own modal loop runs (not while it fills itself), and returns
// when exec() has ended. `act` has to close the dialog.
void ExecWhileOpen(QDialog& dialog, const std::function<void()>& act) {
  bool acted = false;
  // attempt re-posts itself through zero-delay timers until exec() has made this dialog the active
  // modal widget. Timers fire only once an event loop runs, and here that loop is the dialog's
  // own.
  std::function<void()> attempt = [&] {
    if (QApplication::activeModalWidget() != &dialog) {
      QTimer::singleShot(0, attempt);
      return;
    }
    acted = true;
    act();
    // If act left the dialog open, done(0) ends exec(), so the test records a failure instead of
    // hanging.
    if (dialog.isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      dialog.done(0);
    }
  };
  QTimer::singleShot(0, attempt);
  dialog.exec();
  EXPECT_TRUE(acted);
  EXPECT_FALSE(dialog.isVisible());
}

// Fills the dialog as a showing does, without the modal loop.
void ShowOnce(QDialog& dialog) {
  // The immediate hide() means no modal loop and no answer; only the labels and pictures are left
  // to check.
  dialog.show();
  dialog.hide();
}

void WriteBitmap(const std::string& path, int width, int height, QColor colour) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "BMP"));
}

// A JPEG whose first half (left, or top when `splitRows`) is red and the rest blue.
void WriteTwoToneJpeg(const std::string& path, int width, int height, bool splitRows) {
  // Three bytes per pixel, with green left at zero by the vector. Each half is therefore pure red
  // or pure blue before compression, so a 16-wide image has red at x 0 to 7.
  RgbImage image{width, height, std::vector<unsigned char>(static_cast<std::size_t>(width * height * 3))};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool first = splitRows ? y < height / 2 : x < width / 2;
      unsigned char* p = &image.pixels[static_cast<std::size_t>((y * width + x) * 3)];
      p[0] = first ? 255 : 0;
      p[2] = first ? 0 : 255;
    }
  }
  WriteFile(path, EncodeJpeg(image, 95));
}

// The thresholds are loose to allow for JPEG compression and for stretching blurring the colours.
bool IsReddish(QColor c) { return c.red() > 200 && c.blue() < 60; }
bool IsBluish(QColor c) { return c.blue() > 200 && c.red() < 60; }
// Coordinates are in the pixmap. Tests first check that the pixmap is the box's size, so they are
// box coordinates too.
QColor PixelAt(const QLabel* box, int x, int y) { return box->pixmap().toImage().pixelColor(x, y); }

// Every test runs in a fresh current directory, so "douga.bmp" is there only when written.
class PromptsTest : public ::testing::Test {
 protected:
  // The previous directory is saved so TearDown can return to it. TearDown runs before dir_ is
  // destroyed, so the process never sits inside a removed folder.
  void SetUp() override {
    EnsureApplication();
    previousDir_ = CurrentDirectory();
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(previousDir_.c_str()), 0); }

  template <class Dialog>
  void Record(Dialog& dialog) {
    // Replaces the dialog's error box with a recorder, so reported errors can be counted and read
    // without a modal box blocking the test.
    dialog.reportError = [this](const std::string& text) { errors_.push_back(text); };
  }

  TempDir dir_;
  RunFields fields_;
  std::vector<std::string> errors_;

 private:
  std::string previousDir_;
};

TEST_F(PromptsTest, DuplicateButtonsStoreTheirCodesAndClose) {
  struct Case {
    const char* caption;
    // A pointer to member lets one table name each button; dialog.*c.button picks that button from
    // the instance.
    PictureButton* TForm2::*button;
    int code;
  };
  const Case kCases[] = {
      {"中止", &TForm2::BitBtn1, AnswerAbort},
      {"継続（コピーしない）", &TForm2::BitBtn2, AnswerSkip},
      {"以降、重複しても継続", &TForm2::BitBtn3, AnswerContinueAlways},
      {"再確認フォルダへコピー", &TForm2::BitBtn4, AnswerToSideFolder},
      {"継続（今回のみ上書き）", &TForm2::BitBtn5, AnswerOverwriteOnce},
  };
  // Each click runs a full exec() and must both close the dialog and leave its button's code in
  // PromptAnswer. No button is default or auto-default, so Return never goes to a fixed button.
  TForm2 dialog(fields_);  // one instance for every prompt, as the window keeps it
  Record(dialog);
  // .mov makes the picture boxes take the placeholder instead of opening the files.
  fields_.CurrentExt = ".mov";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    PictureButton* button = dialog.*c.button;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    EXPECT_FALSE(button->isDefault());
    EXPECT_FALSE(button->autoDefault());
    ExecWhileOpen(dialog, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    EXPECT_EQ(fields_.PromptAnswer, c.code);
  }
}

TEST_F(PromptsTest, NonExifButtonsStoreTheirCodesAndClose) {
  struct Case {
    const char* caption;
    PictureButton* TForm3::*button;
    int code;
  };
  const Case kCases[] = {
      {"中止", &TForm3::BitBtn1, AnswerAbort},
      {"継続（コピーしない）", &TForm3::BitBtn2, AnswerSkip},
      {"以降、検出しても継続", &TForm3::BitBtn3, AnswerContinueAlways},
      {"Exif規格外フォルダへコピー", &TForm3::BitBtn4, AnswerToSideFolder},
  };
  TForm3 dialog(fields_);
  Record(dialog);
  fields_.CurrentExt = ".mov";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    PictureButton* button = dialog.*c.button;
    EXPECT_EQ(button->text(), QString::fromUtf8(c.caption));
    ExecWhileOpen(dialog, [&] { QTest::mouseClick(button, Qt::LeftButton); });
    EXPECT_EQ(fields_.PromptAnswer, c.code);
  }
}

// Captions of the buttons as they stand left to right, and the focus order of Tab from the first.
template <class Dialog>
void CheckButtonOrder(Dialog& dialog, const std::vector<PictureButton*>& tabOrder,
                      const std::vector<const char*>& leftToRight) {
  std::vector<PictureButton*> byPosition = tabOrder;
  // The visual order comes from sorting by x; the Tab order is the order given.
  std::sort(byPosition.begin(), byPosition.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
  ASSERT_EQ(byPosition.size(), leftToRight.size());
  for (std::size_t i = 0; i < byPosition.size(); ++i) EXPECT_EQ(byPosition[i]->text(), QString::fromUtf8(leftToRight[i]));

  ExecWhileOpen(dialog, [&] {
    EXPECT_EQ(dialog.focusWidget(), tabOrder.front()) << "first opening starts on 中止";
    // Tab is pressed size times and the index wraps with i % size. With five buttons the fifth Tab
    // must land back on BitBtn1, proving that Tab visits only the buttons and cycles.
    for (std::size_t i = 1; i <= tabOrder.size(); ++i) {
      QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(dialog.focusWidget(), tabOrder[i % tabOrder.size()]) << "after " << i << " Tab";
    }
    dialog.close();
  });
}

TEST_F(PromptsTest, ButtonsStandInOrderAndTabGoesThroughThemOnly) {
  fields_.CurrentExt = ".mov";
  {
    TForm2 dialog(fields_);
    Record(dialog);
    // For TForm2 the two orders differ: BitBtn5, 継続（今回のみ上書き）, stands second from the left but
    // comes last in Tab order.
    CheckButtonOrder(dialog, {dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3, dialog.BitBtn4, dialog.BitBtn5},
                     {"中止", "継続（今回のみ上書き）", "継続（コピーしない）", "以降、重複しても継続", "再確認フォルダへコピー"});
  }
  {
    TForm3 dialog(fields_);
    Record(dialog);
    CheckButtonOrder(dialog, {dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3, dialog.BitBtn4},
                     {"中止", "継続（コピーしない）", "以降、検出しても継続", "Exif規格外フォルダへコピー"});
  }
}

// The face's kana are wider than the designed face's: the longer captions must still show whole,
// at the designed height, inside the designed buttons.
TEST_F(PromptsTest, EveryCaptionFitsItsButton) {
  fields_.CurrentExt = ".mov";
  TForm2 duplicate(fields_);
  TForm3 nonExif(fields_);
  const std::vector<PictureButton*> buttons = {duplicate.BitBtn1, duplicate.BitBtn2, duplicate.BitBtn3,
                                               duplicate.BitBtn4, duplicate.BitBtn5, nonExif.BitBtn1,
                                               nonExif.BitBtn2,   nonExif.BitBtn3,   nonExif.BitBtn4};
  for (PictureButton* button : buttons) {
    SCOPED_TRACE(button->text().toStdString());
    // CaptionFont must fit the caption within the button width less 6 pixels and keep a 12-pixel
    // size.
    const QFont caption = button->CaptionFont();
    EXPECT_LE(QFontMetrics(caption).horizontalAdvance(button->text()), button->width() - 6);
    EXPECT_EQ(caption.pixelSize(), 12);
    // A caption that fits keeps the face as it is.
    if (QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width() - 6) {
      EXPECT_EQ(caption, button->font());
    }
  }
}

// Each showing answers Skip until a button says otherwise; the close box keeps that answer.
template <class Dialog>
void CheckDefaultAnswer(Dialog& dialog, RunFields& fields) {
  // PromptAnswer is set to Abort first, so reading Skip inside the loop shows that the showing
  // itself reset it. ToSideFolder from the first showing must not carry into the second.
  fields.PromptAnswer = AnswerAbort;
  ExecWhileOpen(dialog, [&] {
    EXPECT_EQ(fields.PromptAnswer, AnswerSkip);
    QTest::mouseClick(dialog.BitBtn4, Qt::LeftButton);
  });
  EXPECT_EQ(fields.PromptAnswer, AnswerToSideFolder);
  ExecWhileOpen(dialog, [&] {
    EXPECT_EQ(fields.PromptAnswer, AnswerSkip) << "the second showing starts from Skip again";
    dialog.close();  // the title-bar close box
  });
  EXPECT_EQ(fields.PromptAnswer, AnswerSkip);
}

TEST_F(PromptsTest, EveryShowingAnswersSkipAndTheCloseBoxKeepsIt) {
  fields_.CurrentExt = ".mov";
  TForm2 duplicate(fields_);
  Record(duplicate);
  CheckDefaultAnswer(duplicate, fields_);
  TForm3 nonExif(fields_);
  Record(nonExif);
  CheckDefaultAnswer(nonExif, fields_);
}

TEST_F(PromptsTest, KeysPressOnlyTheFocusedButtonAndEscDoesNothing) {
  struct Case {
    const char* name;
    PictureButton* TForm2::*focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The -1 marks keys that must leave the dialog open. The test then closes it, which yields
    // Skip.
    int code;  // -1: the dialog stays open
  };
  const Case kCases[] = {
      {"Esc", &TForm2::BitBtn2, Qt::Key_Escape, Qt::NoModifier, -1},
      {"Return on 中止", &TForm2::BitBtn1, Qt::Key_Return, Qt::NoModifier, AnswerAbort},
      {"Return on 以降", &TForm2::BitBtn3, Qt::Key_Return, Qt::NoModifier, AnswerContinueAlways},
      {"keypad Enter on 上書き", &TForm2::BitBtn5, Qt::Key_Enter, Qt::KeypadModifier, AnswerOverwriteOnce},
      {"Space on 再確認", &TForm2::BitBtn4, Qt::Key_Space, Qt::NoModifier, AnswerToSideFolder},
  };
  TForm2 dialog(fields_);
  Record(dialog);
  fields_.CurrentExt = ".mov";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ExecWhileOpen(dialog, [&] {
      (dialog.*c.focus)->setFocus();
      // Keys go to the focused button: Return, keypad Enter and Space each press whichever button
      // holds the focus.
      QTest::keyClick(dialog.focusWidget(), c.key, c.modifiers);
      if (c.code < 0) {
        EXPECT_TRUE(dialog.isVisible());
        QTest::keyClick(&dialog, c.key, c.modifiers);  // at the dialog itself too
        EXPECT_TRUE(dialog.isVisible());
        dialog.close();
      }
    });
    EXPECT_EQ(fields_.PromptAnswer, c.code < 0 ? AnswerSkip : c.code);
  }

  // TForm3 must ignore Esc as well.
  TForm3 nonExif(fields_);
  Record(nonExif);
  ExecWhileOpen(nonExif, [&] {
    QTest::keyClick(nonExif.focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(nonExif.isVisible());
    nonExif.close();
  });
}

// Enter and Space press the focused button, so the focus must show from the moment a prompt
// opens, before any key has moved it: the focused button looks different from itself unfocused.
template <class Dialog>
void CheckFocusShowsAtOnce(Dialog& dialog) {
  ExecWhileOpen(dialog, [&] {
    ASSERT_EQ(dialog.focusWidget(), dialog.BitBtn1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));  // the platform activates it as it opens
    // Both images are grabbed before the focus moves. BitBtn1 must change once it loses focus and
    // BitBtn2 once it gains it, so the first grab shows the focus already drawn at opening.
    const QImage focusedFirst = dialog.BitBtn1->grab().toImage();
    const QImage plainSecond = dialog.BitBtn2->grab().toImage();
    dialog.BitBtn2->setFocus(Qt::OtherFocusReason);
    EXPECT_NE(dialog.BitBtn1->grab().toImage(), focusedFirst) << "中止 looked the same with and without the focus";
    EXPECT_NE(dialog.BitBtn2->grab().toImage(), plainSecond) << "継続 looked the same with and without the focus";
    dialog.close();
  });
}

TEST_F(PromptsTest, FocusShowsFromTheMomentThePromptOpens) {
  fields_.CurrentExt = ".mov";
  TForm2 duplicate(fields_);
  Record(duplicate);
  CheckFocusShowsAtOnce(duplicate);
  TForm3 nonExif(fields_);
  Record(nonExif);
  CheckFocusShowsAtOnce(nonExif);
}

TEST_F(PromptsTest, ReopeningKeepsTheFocusWhereItWasLeft) {
  fields_.CurrentExt = ".mov";
  TForm3 dialog(fields_);
  Record(dialog);
  ExecWhileOpen(dialog, [&] {
    // Only the first opening starts on 中止; a later showing keeps the button last left focused,
    // here BitBtn3.
    EXPECT_EQ(dialog.focusWidget(), dialog.BitBtn1);
    dialog.BitBtn3->setFocus();
    dialog.close();
  });
  ExecWhileOpen(dialog, [&] {
    EXPECT_EQ(dialog.focusWidget(), dialog.BitBtn3);
    dialog.close();
  });
}

TEST_F(PromptsTest, DuplicatePathsRightAlignFrom48Cp932Bytes) {
  struct Case {
    const char* name;
    std::string path;
    bool right;
  };
  std::string kanji;
  // The threshold counts CP932 bytes, not characters. "/" plus 46 letters is 47 bytes and stays
  // centred, while plus 47 is 48 and aligns right; 20 letters and 14 kanji also make 48.
  for (int i = 0; i < 14; ++i) kanji += "写";  // 14 double-byte characters, 28 bytes
  const Case kCases[] = {
      {"empty", "", false},
      {"47 single-byte", "/" + std::string(46, 'a'), false},
      {"48 single-byte", "/" + std::string(47, 'a'), true},
      {"19 single-byte + 14 double-byte = 47", std::string(19, 'b') + kanji, false},
      {"20 single-byte + 14 double-byte = 48", std::string(20, 'b') + kanji, true},
      {"long", "/home/user/写真/2010年03月/" + std::string(80, 'c') + ".jpg", true},
  };
  TForm2 dialog(fields_);
  Record(dialog);
  fields_.CurrentExt = ".mov";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each side on its own: a long path on one side does not move the other.
    fields_.SourceFile = c.path;
    // /t.jpg is 6 bytes, far under 48, so the other panel stays centred.
    fields_.TargetFile = "/t.jpg";
    ShowOnce(dialog);
    EXPECT_EQ(dialog.Panel2->text(), QString::fromStdString(c.path));
    EXPECT_EQ(dialog.Panel2->alignment(), c.right ? Qt::AlignRight : Qt::AlignHCenter);
    EXPECT_EQ(dialog.Panel3->alignment(), Qt::AlignHCenter);
    fields_.SourceFile = "/s.jpg";
    fields_.TargetFile = c.path;
    ShowOnce(dialog);
    EXPECT_EQ(dialog.Panel3->text(), QString::fromStdString(c.path));
    EXPECT_EQ(dialog.Panel3->alignment(), c.right ? Qt::AlignRight : Qt::AlignHCenter);
    EXPECT_EQ(dialog.Panel2->alignment(), Qt::AlignHCenter);
  }
}

TEST_F(PromptsTest, NonExifPathIsAlwaysCentred) {
  TForm3 dialog(fields_);
  Record(dialog);
  fields_.CurrentExt = ".mov";
  // TForm3 centres its path whatever the length; this one is 140 CP932 bytes.
  fields_.SourceFile = "/home/user/写真/" + std::string(120, 'a') + ".jpg";
  ShowOnce(dialog);
  EXPECT_EQ(dialog.Panel3->text(), QString::fromStdString(fields_.SourceFile));
  EXPECT_EQ(dialog.Panel3->alignment(), Qt::AlignHCenter);
}

TEST_F(PromptsTest, ReasonLineFollowsTheStageAndStaysForOtherValues) {
  struct Case {
    int stage;
    const char* line;
  };
  // Cases run in order on one dialog. Stages 1 to 4 pick a line, while 0, 5 and -1 leave whatever
  // line the previous showing set; only the first case, on a fresh dialog, shows an empty line.
  const Case kCases[] = {
      {0, ""},  // never set yet
      {1, "※　Exifキーワード未検出"},
      {2, "※　[II]もしくは[MM]マーク未検出"},
      {3, "※　[Exif-IFD0(main image)] 終端タグ未検出"},
      {4, "※　[Exif-Sub-IFD] DateTimeOriginal(0x9003)未検出"},
      {0, "※　[Exif-Sub-IFD] DateTimeOriginal(0x9003)未検出"},
      {2, "※　[II]もしくは[MM]マーク未検出"},
      {5, "※　[II]もしくは[MM]マーク未検出"},
      {-1, "※　[II]もしくは[MM]マーク未検出"},
  };
  TForm3 dialog(fields_);
  Record(dialog);
  fields_.CurrentExt = ".mov";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stage);
    fields_.ExifFailStage = c.stage;
    ShowOnce(dialog);
    EXPECT_EQ(dialog.Panel2->text(), QString::fromUtf8(c.line));
  }
}

TEST_F(PromptsTest, VideoTypesShowThePlaceholderInEveryBox) {
  // The placeholder is 8 by 4 and green, while both files are red-and-blue JPEGs. A green pixel at
  // (5, 5) in every box therefore shows the placeholder stretched to the box, with the files
  // themselves not shown.
  WriteBitmap(dir_ / "douga.bmp", 8, 4, Qt::green);
  TForm2 duplicate(fields_);
  TForm3 nonExif(fields_);
  Record(duplicate);
  Record(nonExif);
  for (const char* ext : {".mov", ".avi", ".mp4", ".3g2"}) {
    SCOPED_TRACE(ext);
    // The video files themselves are JPEG data, which must never be shown.
    fields_.CurrentExt = ext;
    fields_.SourceFile = dir_ / (std::string("src") + ext);
    fields_.TargetFile = dir_ / (std::string("dst") + ext);
    WriteTwoToneJpeg(fields_.SourceFile, 16, 16, false);
    WriteTwoToneJpeg(fields_.TargetFile, 16, 16, false);
    ShowOnce(duplicate);
    ShowOnce(nonExif);
    for (const QLabel* box : {duplicate.Image1, duplicate.Image2, nonExif.Image1}) {
      ASSERT_FALSE(box->pixmap().isNull());
      EXPECT_EQ(box->pixmap().size(), box->size());
      EXPECT_EQ(PixelAt(box, 5, 5), QColor(Qt::green));
    }
  }
  EXPECT_TRUE(errors_.empty());
}

TEST_F(PromptsTest, MissingPlaceholderIsReportedAndTheDialogStillAnswers) {
  WriteBitmap(dir_ / "douga.bmp", 8, 4, Qt::green);
  fields_.CurrentExt = ".mp4";
  fields_.SourceFile = dir_ / "MOV_0001.mp4";
  fields_.TargetFile = dir_ / "2010年03月/20100312_061919.mp4";
  fields_.ExifFailStage = 3;
  TForm2 duplicate(fields_);
  TForm3 nonExif(fields_);
  Record(duplicate);
  Record(nonExif);
  // These first showings load the placeholder without error. Deleting it afterwards makes each
  // later showing report it, and TForm2 reports it only once although it has two boxes.
  ShowOnce(duplicate);
  ShowOnce(nonExif);
  ASSERT_TRUE(errors_.empty());
  ASSERT_TRUE(DeleteFile(dir_ / "douga.bmp"));

  ExecWhileOpen(duplicate, [&] {
    EXPECT_EQ(fields_.PromptAnswer, AnswerSkip);
    QTest::mouseClick(duplicate.BitBtn3, Qt::LeftButton);
  });
  EXPECT_EQ(fields_.PromptAnswer, AnswerContinueAlways);
  ASSERT_EQ(errors_.size(), 1u) << "one placeholder, one error box";
  EXPECT_EQ(errors_[0], "ファイル douga.bmp は開けません");
  // The earlier prompt's picture is gone; the rest is filled in all the same.
  EXPECT_TRUE(duplicate.Image1->pixmap().isNull());
  EXPECT_TRUE(duplicate.Image2->pixmap().isNull());
  EXPECT_EQ(duplicate.Panel3->text(), QString::fromStdString(fields_.TargetFile));

  // Stage 1 is set only now, so the line shown is the value read at this showing, not the 3 set
  // before ShowOnce.
  fields_.ExifFailStage = 1;
  ExecWhileOpen(nonExif, [&] { QTest::mouseClick(nonExif.BitBtn1, Qt::LeftButton); });
  EXPECT_EQ(fields_.PromptAnswer, AnswerAbort);
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[1], "ファイル douga.bmp は開けません");
  EXPECT_TRUE(nonExif.Image1->pixmap().isNull());
  EXPECT_EQ(nonExif.Panel2->text(), QStringLiteral("※　Exifキーワード未検出"));
}

TEST_F(PromptsTest, DamagedJpegIsReportedAndTheOtherSideStillShows) {
  fields_.CurrentExt = ".jpg";
  fields_.SourceFile = dir_ / "IMG_0001.JPG";
  fields_.TargetFile = dir_ / "20100312_061919.jpg";
  // The source is text, not a JPEG, so its box stays empty and one error is reported. The target
  // still shows at full box size, and both paths are filled in.
  WriteFile(fields_.SourceFile, "this is not a JPEG file at all");
  WriteTwoToneJpeg(fields_.TargetFile, 32, 16, false);
  TForm2 dialog(fields_);
  Record(dialog);
  ExecWhileOpen(dialog, [&] { QTest::mouseClick(dialog.BitBtn5, Qt::LeftButton); });
  EXPECT_EQ(fields_.PromptAnswer, AnswerOverwriteOnce);
  ASSERT_EQ(errors_.size(), 1u);
  // rfind with position 0 checks only that the text begins with the JPEG error prefix.
  EXPECT_EQ(errors_[0].rfind("JPEG エラー #", 0), 0u) << errors_[0];
  EXPECT_TRUE(dialog.Image1->pixmap().isNull());
  EXPECT_EQ(dialog.Image2->pixmap().size(), dialog.Image2->size());
  EXPECT_EQ(dialog.Panel2->text(), QString::fromStdString(fields_.SourceFile));
  EXPECT_EQ(dialog.Panel3->text(), QString::fromStdString(fields_.TargetFile));
}

TEST_F(PromptsTest, UnreadableTargetIsReportedWithItsOwnText) {
  // The right-hand picture fails (a copy that failed for another reason leaves no file there);
  // the left one still shows and the dialog still answers.
  struct Case {
    const char* ext;
    const char* target;  // nullptr: no file
    const char* error;
  };
  const Case kCases[] = {
      {".jpg", nullptr, "ファイル %s は開けません"},
      {".bmp", nullptr, "ファイル %s は開けません"},
      {".bmp", "BM not really a bitmap", "ファイル %s は画像として読めません"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.ext) + (c.target ? " damaged" : " missing"));
    errors_.clear();
    fields_.CurrentExt = c.ext;
    fields_.SourceFile = dir_ / (std::string("source") + c.ext);
    fields_.TargetFile = dir_ / (std::string("target") + c.ext);
    if (std::string(c.ext) == ".jpg") WriteTwoToneJpeg(fields_.SourceFile, 16, 16, false);
    else WriteBitmap(fields_.SourceFile, 16, 16, Qt::red);
    // Clears the previous case's target; when there is no such file, the failure is ignored.
    DeleteFile(fields_.TargetFile);
    if (c.target) WriteFile(fields_.TargetFile, c.target);
    // A fresh dialog for each case, with errors_ cleared, so the single error counted belongs to
    // this case.
    TForm2 dialog(fields_);
    Record(dialog);
    ExecWhileOpen(dialog, [&] { dialog.close(); });
    EXPECT_EQ(fields_.PromptAnswer, AnswerSkip);
    ASSERT_EQ(errors_.size(), 1u);
    // FormatMessage puts the target path in place of %s, so a missing file and an unreadable
    // bitmap give different texts.
    EXPECT_EQ(errors_[0], FormatMessage(c.error, fields_.TargetFile));
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    EXPECT_TRUE(dialog.Image2->pixmap().isNull());
  }
}

TEST_F(PromptsTest, PicturesAreStretchedOverTheirBoxes) {
  // A landscape picture into TForm2's portrait boxes and a portrait one into TForm3's landscape
  // box: each fills its box, the colour halves keeping their sides.
  WriteTwoToneJpeg(dir_ / "landscape.jpg", 64, 32, false);
  // Stretching 64 by 32 to 240 by 320 changes the aspect, so a fit with bars would leave the top
  // rows empty. Red at (10, 5) and blue at (230, 315) show the left and right halves reaching the
  // edges.
  WriteTwoToneJpeg(dir_ / "portrait.jpg", 32, 64, true);
  WriteBitmap(dir_ / "wide.bmp", 40, 10, Qt::blue);

  fields_.CurrentExt = ".jpg";
  fields_.SourceFile = dir_ / "landscape.jpg";
  fields_.TargetFile = dir_ / "landscape.jpg";
  TForm2 duplicate(fields_);
  Record(duplicate);
  ShowOnce(duplicate);
  for (const QLabel* box : {duplicate.Image1, duplicate.Image2}) {
    EXPECT_EQ(box->size(), QSize(240, 320));
    EXPECT_EQ(box->pixmap().size(), QSize(240, 320));
    EXPECT_TRUE(IsReddish(PixelAt(box, 10, 5)));     // left edge, near the top: no letter-box
    EXPECT_TRUE(IsBluish(PixelAt(box, 230, 315)));
  }

  fields_.SourceFile = dir_ / "portrait.jpg";
  TForm3 nonExif(fields_);
  Record(nonExif);
  ShowOnce(nonExif);
  // The portrait picture is split by rows, red on top, and must fill the 320 by 240 box in the
  // same way.
  EXPECT_EQ(nonExif.Image1->size(), QSize(320, 240));
  EXPECT_EQ(nonExif.Image1->pixmap().size(), QSize(320, 240));
  EXPECT_TRUE(IsReddish(PixelAt(nonExif.Image1, 3, 10)));
  EXPECT_TRUE(IsBluish(PixelAt(nonExif.Image1, 316, 230)));

  fields_.CurrentExt = ".bmp";
  fields_.SourceFile = dir_ / "wide.bmp";
  ShowOnce(nonExif);
  // The 40 by 10 bitmap is stretched likewise: its blue reaches row 5 of the box.
  EXPECT_EQ(nonExif.Image1->pixmap().size(), QSize(320, 240));
  EXPECT_EQ(PixelAt(nonExif.Image1, 160, 5), QColor(Qt::blue));
  EXPECT_TRUE(errors_.empty());
}

// The four texts the content line can show; kComparing stands while no verdict has arrived for the
// current showing.
const char* const kSameContent = "同じ内容のファイルです";
const char* const kDifferentContent = "内容が異なります";
const char* const kCannotCompare = "比較できません";
const char* const kComparing = "内容を比較中…";

bool LineReads(const TForm2& dialog, const char* text) {
  // qWaitFor processes events while it polls, for up to five seconds, so a verdict delivered from
  // a worker can reach the label.
  return QTest::qWaitFor([&] { return dialog.ContentLine->text() == QString::fromUtf8(text); }, 5000);
}

TEST_F(PromptsTest, ContentLineTellsWhetherTheTwoFilesHoldTheSameBytes) {
  const std::string photo = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
  // photo and burst carry the same date but differ in image size, so their bytes differ.
  const std::string burst = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8));
  const std::string video((3 << 20) + 7, 'v');  // more than one block
  std::string otherTake = video;
  // otherTake has the same size as video and differs only at byte 2 << 20, 2,097,152, inside a
  // later block.
  otherTake[2 << 20] = 'w';
  WriteBitmap(dir_ / "douga.bmp", 8, 4, Qt::green);
  struct Case {
    const char* what;
    const char* ext;
    std::string source;
    std::optional<std::string> target;  // nothing: no file under TargetFile
    const char* line;
  };
  const Case kCases[] = {
      {"the same photo offered again", ".jpg", photo, photo, kSameContent},
      {"a burst photo of the same second", ".jpg", burst, photo, kDifferentContent},
      {"a copy that failed for another reason: no target", ".jpg", photo, std::nullopt, kCannotCompare},
      {"the same video", ".mov", video, video, kSameContent},
      {"another take, same size", ".mov", video, otherTake, kDifferentContent},
      {"a folder under the date name", ".mp4", video, std::nullopt, kCannotCompare},
  };
  TForm2 dialog(fields_);  // one instance for every prompt: each showing tells its own files
  Record(dialog);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    fields_.CurrentExt = c.ext;
    fields_.SourceFile = dir_ / (std::string("IMG_0002") + c.ext);
    fields_.TargetFile = dir_ / (std::string("20100312_061919") + c.ext);
    // DeleteFile clears a file left by the previous case. It refuses folders, so the folder case
    // is removed after each showing with rmdir, which fails harmlessly on a file.
    DeleteFile(fields_.TargetFile);
    WriteFile(fields_.SourceFile, c.source);
    if (c.target) WriteFile(fields_.TargetFile, *c.target);
    // Only the folder case makes a folder under the target name; it is picked out by the word
    // "folder" in its description.
    if (std::string(c.what).find("folder") != std::string::npos) test::MakeDirs(fields_.TargetFile);
    ExecWhileOpen(dialog, [&] {
      EXPECT_TRUE(LineReads(dialog, c.line)) << dialog.ContentLine->text().toStdString();
      dialog.close();
    });
    ::rmdir(fields_.TargetFile.c_str());
  }
}

// The line takes the strip between the pictures, which no designed control uses, in the
// prompt's own font and colours.
TEST_F(PromptsTest, ContentLineStandsWhereNoDesignedControlIs) {
  TForm2 dialog(fields_);
  const QRect line = dialog.ContentLine->geometry();
  // The strip runs from x 272 to 376 and from y 136 to 456. The line must lie inside it and meet
  // none of the designed controls.
  EXPECT_TRUE(QRect(272, 136, 104, 320).contains(line));
  for (const QWidget* control :
       std::vector<const QWidget*>{dialog.Panel1, dialog.Label1, dialog.Label2, dialog.Panel2, dialog.Panel3,
                                   dialog.Image1, dialog.Image2, dialog.BitBtn1, dialog.BitBtn2, dialog.BitBtn3,
                                   dialog.BitBtn4, dialog.BitBtn5}) {
    EXPECT_FALSE(control->geometry().intersects(line)) << control->geometry().x() << "," << control->geometry().y();
  }
  EXPECT_EQ(dialog.ContentLine->font(), dialog.Label1->font());
  EXPECT_EQ(dialog.ContentLine->palette().color(QPalette::WindowText),
            dialog.Label1->palette().color(QPalette::WindowText));
  // NoFocus keeps the line out of the Tab cycle, which must visit the buttons only.
  EXPECT_EQ(dialog.ContentLine->focusPolicy(), Qt::NoFocus);
}

// Comparisons the test holds back, as a slow medium would: the n-th one returns its verdict once
// released, whether or not its stop was asked for (a block being read is read to its end).
class HeldComparisons {
 public:
  std::function<ContentComparison(const std::string&, const std::string&, std::stop_token)> Function() {
    // Each call takes the next index and keeps its stop token, then wakes waiters so Started can
    // see it. It then blocks until Release has set a verdict for that index.
    return [this](const std::string&, const std::string&, std::stop_token stop) {
      std::unique_lock lock(mutex_);
      const std::size_t call = stops_.size();
      stops_.push_back(stop);
      changed_.notify_all();
      changed_.wait(lock, [&] { return verdicts_.size() > call && verdicts_[call]; });
      ++returned_;
      return *verdicts_[call];
    };
  }
  void Release(std::size_t call, ContentComparison verdict) {
    std::lock_guard lock(mutex_);
    // A release may come before its call starts, so the vector grows to hold that verdict in
    // advance.
    if (verdicts_.size() <= call) verdicts_.resize(call + 1);
    verdicts_[call] = verdict;
    changed_.notify_all();
  }
  std::size_t Started() {
    std::lock_guard lock(mutex_);
    return stops_.size();
  }
  bool StopAsked(std::size_t call) {
    std::lock_guard lock(mutex_);
    return stops_.size() > call && stops_[call].stop_requested();
  }
  std::size_t Returned() {
    std::lock_guard lock(mutex_);
    return returned_;
  }

 private:
  std::mutex mutex_;
  // One condition variable serves both directions: calls that start, and verdicts that are
  // released.
  std::condition_variable changed_;
  std::vector<std::stop_token> stops_;
  std::vector<std::optional<ContentComparison>> verdicts_;
  // Counts the calls that have returned, so a test can tell a held verdict was handed back.
  std::size_t returned_ = 0;
};

// The prompt opens and takes its answer while the comparison is still running; an answered
// prompt stops its comparison; a verdict that comes in late never stands beside another
// prompt's files.
TEST_F(PromptsTest, ContentLineNeverShowsAnotherShowingsVerdict) {
  const std::string photo = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
  fields_.CurrentExt = ".jpg";
  fields_.SourceFile = dir_ / "IMG_0001.JPG";
  fields_.TargetFile = dir_ / "20100312_061919.jpg";
  WriteFile(fields_.SourceFile, photo);
  WriteFile(fields_.TargetFile, photo);
  TForm2 dialog(fields_);
  Record(dialog);
  // The first showing uses the dialog's own comparison and settles on Same, giving an earlier
  // verdict that must not linger.
  ExecWhileOpen(dialog, [&] {
    EXPECT_TRUE(LineReads(dialog, kSameContent));
    dialog.close();
  });

  HeldComparisons held;
  // From here on, comparisons go through held and each showing starts one call: index 0 for the
  // second showing, 1 for the third.
  dialog.compareContent = held.Function();
  ExecWhileOpen(dialog, [&] {
    EXPECT_EQ(dialog.ContentLine->text(), QString::fromUtf8(kComparing)) << "the earlier verdict stayed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.Started() == 1; }, 5000));
    EXPECT_FALSE(held.StopAsked(0));
    // Answering while call 0 is still held must close the dialog at once and ask that call to
    // stop.
    QTest::mouseClick(dialog.BitBtn2, Qt::LeftButton);
  });
  EXPECT_EQ(fields_.PromptAnswer, AnswerSkip);
  EXPECT_TRUE(held.StopAsked(0)) << "an answered prompt's comparison goes on";

  ExecWhileOpen(dialog, [&] {
    // Call 0 returns Same after its prompt is gone. If the third showing still reads kComparing
    // after 50 ms of events, the late verdict was dropped.
    held.Release(0, ContentComparison::Same);  // the first prompt's, late
    EXPECT_TRUE(QTest::qWaitFor([&] { return held.Returned() == 1; }, 5000));
    QTest::qWait(50);  // time for its verdict to arrive, if it were taken
    EXPECT_EQ(dialog.ContentLine->text(), QString::fromUtf8(kComparing));
    // Only the third showing's own call, index 1, may set the line.
    held.Release(1, ContentComparison::Different);
    EXPECT_TRUE(LineReads(dialog, kDifferentContent));
    dialog.close();
  });
  QThreadPool::globalInstance()->waitForDone();  // `held` outlives its comparisons
}

}  // namespace
}  // namespace orimo
