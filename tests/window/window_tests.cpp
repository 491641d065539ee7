// The main window's wiring on the real widgets (offscreen platform): option rules, start-up
// settings load, caption alignment, busy state, action binding, the general error handler.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QMetaObject>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/application.h"
#include "core/log.h"
#include "app/unit1.h"
#include "app/widgets.h"
#include "folders/browse.h"
#include "prompts/prompt_widgets.h"
#include "prompts/unit2.h"
#include "prompts/unit3.h"
#include "platform/error.h"
#include "platform/ini_profile.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Builds the window with the current directory set to a fresh base directory, and records
// every message box it would show.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    oldCwd_ = buf;
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    form_.reset();
    SetFolderDialogForTests(nullptr);
    OrimoApplication::SetErrorBoxForTests(nullptr);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
  }

  void WriteIni(const std::string& opt) { WriteFile(Ini(), "[DIR]\r\n[OPT]\r\n" + opt); }
  std::string Ini() const { return dir_ / "Orimo.ini"; }
  std::string Opt(const char* key) const { return IniProfile::ReadString(Ini(), "OPT", key, "<none>"); }

  TForm1& Open() {
    form_ = std::make_unique<TForm1>();
    TForm1::MessageBoxes boxes;
    boxes.notice = [this](const std::string& t) { shown_.push_back("notice:" + t); };
    boxes.okCancel = [this](const std::string& t, const std::string& c) {
      shown_.push_back("okcancel:" + c + ":" + t);
      return false;
    };
    boxes.yesNo = [this](const std::string& t, const std::string& c) {
      shown_.push_back("yesno:" + c + ":" + t);
      return false;
    };
    boxes.error = [this](const std::string& t) { shown_.push_back("error:" + t); };
    form_->SetMessageBoxes(boxes);
    return *form_;
  }

  // Closes the window as the program's end does: FormDestroy saves the settings.
  void Close() { form_.reset(); }

  TempDir dir_;
  std::string oldCwd_;
  std::unique_ptr<TForm1> form_;
  std::vector<std::string> shown_;
};

// ---------------------------------------------------------------------------------------------

TEST_F(WindowTest, FirstStartShowsDefaultsAndCreatesTheSettingsFile) {
  TForm1& f = Open();
  EXPECT_EQ(f.windowTitle().toStdString(), "Orimo Ver.1.01");
  EXPECT_EQ(f.Fields().BaseDir, dir_.path());
  for (FolderPanel p : {FolderPanel::OrganiseSource, FolderPanel::OrganiseDestination, FolderPanel::ResizeSource,
                        FolderPanel::ResizeDestination}) {
    EXPECT_EQ(f.FolderText(p), "/");
    EXPECT_EQ(f.FolderPanelWidget(p)->alignment(), Qt::AlignCenter);
  }
  EXPECT_EQ(f.PageControl1->currentIndex(), 0);
  ASSERT_EQ(f.PageControl1->count(), 3);
  EXPECT_EQ(f.PageControl1->tabText(0).toStdString(), "整理実行");
  EXPECT_EQ(f.PageControl1->tabText(1).toStdString(), "JPEGサイズ変更");
  EXPECT_EQ(f.PageControl1->tabText(2).toStdString(), "環境設定＆削除");
  const Options o = f.CurrentOptions();
  EXPECT_EQ(o.types, (FileTypeSet{true, false, false, false, false, false}));
  EXPECT_EQ(o.dateBasis, DateBasis::CaptureDate);
  EXPECT_TRUE(o.markOrganised);
  EXPECT_TRUE(o.markDuplicates);
  EXPECT_EQ(o.sizePreset, 1);
  EXPECT_EQ(Opt("ModSize"), "1");
  EXPECT_EQ(f.Log().LogPath(), dir_ / "Log.txt");
  EXPECT_EQ(f.Log().BackupPath(), dir_ / "Log.bak");
  EXPECT_TRUE(shown_.empty());
}

TEST_F(WindowTest, StartUpWritesBackTheSizePresetOnlyWhenItChangesTheSelection) {
  struct Case {
    const char* stored;  // nullptr: no file at all
    int selected;
    const char* afterStart;
    bool fileUntouched;
  };
  const Case kCases[] = {
      {nullptr, 1, "1", false}, {"7", 4, "4", false}, {"-3", -1, "-3", true},
      {"abc", 1, "1", false},   {"2", 2, "2", true},  {"0", 0, "0", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.stored ? c.stored : "(no file)");
    std::remove(Ini().c_str());
    if (c.stored) WriteIni(std::string("ModSize=") + c.stored + "\r\n");
    const std::string before = ReadFile(Ini());
    TForm1& f = Open();
    EXPECT_EQ(f.RadioGroup3->ItemIndex(), c.selected);
    for (int i = 0; i < f.RadioGroup3->Count(); ++i) EXPECT_EQ(f.RadioGroup3->Button(i)->isChecked(), i == c.selected);
    EXPECT_EQ(Opt("ModSize"), c.afterStart);
    if (c.fileUntouched) {
      EXPECT_EQ(ReadFile(Ini()), before);
    }
    Close();
    EXPECT_EQ(Opt("ModSize"), c.afterStart);  // the exit save leaves the preset alone
  }
  // The user's choice is written at once.
  TForm1& f = Open();
  f.RadioGroup3->Button(3)->click();
  EXPECT_EQ(Opt("ModSize"), "3");
  EXPECT_EQ(f.CurrentOptions().sizePreset, 3);
}

TEST_F(WindowTest, BmpTickedAtStartForcesTheFileDateAndTheExitSavesIt) {
  WriteIni("BMP=0\r\nSearch=0\r\nJPEG=1\r\nChecked=1\r\n");
  TForm1& f = Open();
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
  EXPECT_FALSE(f.CheckBox1->isChecked());
  EXPECT_TRUE(f.CheckBox2->isChecked());
  EXPECT_FALSE(f.CheckBox3->isChecked());
  f.Panel8->SetCaption("");
  Close();
  const std::pair<const char*, const char*> kSaved[] = {{"Search", "1"}, {"BMP", "0"},     {"JPEG", "1"},
                                                        {"MOV", "1"},    {"Checked", "1"}, {"Double", "0"}};
  for (auto [key, value] : kSaved) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Opt(key), value);
  }
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "Read", "<none>"), "/");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModRead", "<none>"), "");
}

TEST_F(WindowTest, DateBasisRuleOnTheRealControls) {
  TForm1& f = Open();
  ASSERT_EQ(f.RadioGroup1->ItemIndex(), 0);

  // A non-JPEG type switches to the file date; unticking leaves it; the capture date is then
  // accepted again. A user click goes through the radio button itself.
  f.CheckBox5->click();
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
  f.CheckBox5->click();
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
  f.RadioGroup1->Button(0)->click();
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 0);
  EXPECT_TRUE(f.RadioGroup1->Button(0)->isChecked());

  // With BMP ticked, choosing the capture date springs back at once.
  f.CheckBox2->setChecked(true);
  ASSERT_EQ(f.RadioGroup1->ItemIndex(), 1);
  f.RadioGroup1->Button(0)->click();
  EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
  EXPECT_TRUE(f.RadioGroup1->Button(1)->isChecked());
  EXPECT_FALSE(f.RadioGroup1->Button(0)->isChecked());
  f.CheckBox2->setChecked(false);

  // JPEG never moves the basis, either way.
  for (int basis : {0, 1}) {
    f.RadioGroup1->SetItemIndex(basis);
    f.CheckBox1->click();
    EXPECT_EQ(f.RadioGroup1->ItemIndex(), basis);
    f.CheckBox1->click();
    EXPECT_EQ(f.RadioGroup1->ItemIndex(), basis);
  }

  // Each video box applies the rule.
  for (QCheckBox* box : {f.CheckBox6, f.CheckBox7, f.CheckBox8}) {
    SCOPED_TRACE(box->text().toStdString());
    f.RadioGroup1->SetItemIndex(0);
    box->setChecked(true);
    EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
    box->setChecked(false);
  }
}

TEST_F(WindowTest, RadioGroupItemIndexSemantics) {
  QWidget parent;
  RadioGroup g(QStringLiteral("g"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, &parent);
  int clicks = 0;
  g.OnClick = [&] { ++clicks; };
  g.SetItemIndex(1);
  g.SetItemIndex(1);  // already selected: nothing
  EXPECT_EQ(clicks, 1);
  g.Button(1)->click();  // a click on the selected item keeps it selected
  EXPECT_TRUE(g.Button(1)->isChecked());
  EXPECT_EQ(clicks, 1);
  g.SetItemIndex(-5);  // clamped to "none": no item clicked, no handler
  EXPECT_EQ(g.ItemIndex(), -1);
  EXPECT_EQ(clicks, 1);
  for (int i = 0; i < g.Count(); ++i) EXPECT_FALSE(g.Button(i)->isChecked());
  g.SetItemIndex(9);
  EXPECT_EQ(g.ItemIndex(), 2);
  EXPECT_EQ(clicks, 2);
}

TEST_F(WindowTest, FolderCaptionAlignmentCountsCp932Bytes) {
  std::string kanji33;
  for (int i = 0; i < 33; ++i) kanji33 += "写";  // 66 bytes in CP932
  struct Case {
    FolderPanel panel;
    std::string caption;
    bool right;
  };
  const Case kCases[] = {
      {FolderPanel::OrganiseSource, "/" + std::string(64, 'a'), false},
      {FolderPanel::OrganiseSource, "/" + std::string(65, 'a'), true},
      {FolderPanel::OrganiseDestination, kanji33.substr(0, 32 * 3) + "a", false},  // 65 bytes
      {FolderPanel::OrganiseDestination, kanji33, true},                           // 66 bytes
      {FolderPanel::ResizeSource, std::string(35, 'b'), false},
      {FolderPanel::ResizeSource, std::string(36, 'b'), true},
      {FolderPanel::ResizeDestination, kanji33.substr(0, 17 * 3) + "b", false},  // 35 bytes
      {FolderPanel::ResizeDestination, kanji33.substr(0, 18 * 3), true},         // 36 bytes
  };
  const char* keys[] = {"Read", "Write", "ModRead", "ModWrite"};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    std::remove(Ini().c_str());
    // The start-up rule and the drop rule are the same; check both.
    {
      IniProfile::WriteString(Ini(), "DIR", keys[static_cast<int>(c.panel)], c.caption);
      TForm1& f = Open();
      const Qt::Alignment want = c.right ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
      EXPECT_EQ(f.FolderPanelWidget(c.panel)->alignment(), want);
      f.FolderPanelWidget(c.panel)->setAlignment(Qt::AlignLeft);
      switch (c.panel) {
        case FolderPanel::OrganiseSource: f.Panel1DropFiles({c.caption}); break;
        case FolderPanel::OrganiseDestination: f.Panel2DropFiles({c.caption}); break;
        case FolderPanel::ResizeSource: f.Panel8DropFiles({c.caption}); break;
        case FolderPanel::ResizeDestination: f.Panel10DropFiles({c.caption}); break;
      }
      EXPECT_EQ(f.FolderPanelWidget(c.panel)->alignment(), want);
      EXPECT_EQ(f.FolderText(c.panel), c.caption);
    }
  }
}

TEST_F(WindowTest, DropsAndBrowseWriteTheirKeyAndRefuseWhatTheyCannotTake) {
  TForm1& f = Open();
  f.Panel2DropFiles({"/photos/in"});
  EXPECT_EQ(f.Panel2->Caption(), "/photos/in");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "Write", "<none>"), "/photos/in");

  f.Panel2DropFiles({"/a", "/b"});
  EXPECT_EQ(f.Panel2->Caption(), "/photos/in");
  f.Panel2DropFiles({});
  const std::string tooLong = "/" + std::string(259, 'x');  // 260 bytes
  f.Panel10DropFiles({tooLong});
  EXPECT_EQ(f.Panel10->Caption(), "/");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModWrite", "<none>"), "<none>");
  f.Panel10DropFiles({"/photos/\xF0\x9F\x93\xB7"});  // a camera emoji: no CP932 form
  EXPECT_EQ(f.Panel10->Caption(), "/");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModWrite", "<none>"), "<none>");
  EXPECT_EQ(shown_, (std::vector<std::string>{"notice:フォルダをドロップして下さい！", "notice:フォルダをドロップして下さい！",
                                              std::string("notice:") + TForm1::kPathTooLong,
                                              std::string("notice:") + TForm1::kPathNotStorable}));
  shown_.clear();

  // Browse: the dialog opens on the caption; a cancel empties the caption and writes nothing.
  std::vector<std::string> starts;
  std::string answer = "/chosen/folder";
  SetFolderDialogForTests([&](const std::string& start) {
    starts.push_back(start);
    return answer;
  });
  f.Action8->trigger();
  EXPECT_EQ(f.Panel8->Caption(), "/chosen/folder");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModRead", "<none>"), "/chosen/folder");
  EXPECT_EQ(std::string(f.BrowseBuffer.data()), "/chosen/folder");
  answer = "";
  f.N7->trigger();  // the menu entry runs the same action
  EXPECT_EQ(f.Panel8->Caption(), "");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModRead", "<none>"), "/chosen/folder");
  EXPECT_EQ(starts, (std::vector<std::string>{"/", "/chosen/folder"}));
  answer = "/" + std::string(259, 'y');
  f.BitBtn1->click();
  EXPECT_EQ(f.Panel1->Caption(), "/");
  EXPECT_EQ(shown_, (std::vector<std::string>{std::string("notice:") + TForm1::kPathTooLong}));
  answer = "/" + std::string(258, 'y');  // 259 bytes: taken
  f.BitBtn1->click();
  EXPECT_EQ(f.Panel1->Caption(), answer);
  EXPECT_EQ(f.Panel1->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// A real drop event, as the window system delivers it, through the application's event filters.
void DropOn(QWidget* panel, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& p : paths) urls.push_back(QUrl::fromLocalFile(p));
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(panel, &drop);
  QCoreApplication::processEvents();  // the handler runs once the drop has ended
}

// A line break cannot stand in a settings line: such a folder, dropped or chosen, is refused as
// unstorable, and the session's other changes still reach the file at the end.
TEST_F(WindowTest, FolderPathsWithALineBreakAreRefusedLikeOtherUnstorablePaths) {
  struct Case {
    const char* how;
    FolderPanel panel;
    const char* key;
    std::string path;
  };
  const Case kCases[] = {
      {"dropped, LF", FolderPanel::OrganiseSource, "Read", "/photos/a\nb"},
      {"dropped, CR LF at the end", FolderPanel::ResizeDestination, "ModWrite", "/photos/a\r\n"},
      {"chosen, CR", FolderPanel::OrganiseDestination, "Write", "/photos/a\rb"},
      {"chosen, LF", FolderPanel::ResizeSource, "ModRead", "/写真\n[OPT]"},
  };
  TForm1& f = Open();
  OrimoApplication::SetErrorBoxForTests([this](const std::string& t) { shown_.push_back("error:" + t); });
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.how);
    shown_.clear();
    const std::string before = ReadFile(Ini());
    const std::string caption = f.FolderText(c.panel);
    if (std::string(c.how).rfind("dropped", 0) == 0) {
      DropOn(f.FolderPanelWidget(c.panel), {QString::fromStdString(c.path)});
    } else {
      SetFolderDialogForTests([&](const std::string&) { return c.path; });
      // From the event loop, as a click runs it, so that an error reaches the error box.
      QAction* browse = c.panel == FolderPanel::OrganiseDestination ? f.Action2 : f.Action8;
      QMetaObject::invokeMethod(browse, &QAction::trigger, Qt::QueuedConnection);
      QCoreApplication::processEvents();
    }
    EXPECT_EQ(f.FolderText(c.panel), caption);
    EXPECT_EQ(ReadFile(Ini()), before);
    EXPECT_EQ(shown_, (std::vector<std::string>{std::string("notice:") + TForm1::kPathNotStorable}));
  }
  f.CheckBox6->setChecked(true);
  Close();
  EXPECT_EQ(Opt("AVI"), "0");
  EXPECT_EQ(Opt("Search"), "1");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "Read", "<none>"), "/");
}

TEST_F(WindowTest, DropEventsReachTheirPanelHandlerAlsoDuringARun) {
  TForm1& f = Open();
  f.SetBusy(BusyKind::Resize, true);
  DropOn(f.Panel8, {QStringLiteral("/pictures/新しいフォルダ")});
  EXPECT_EQ(f.Panel8->Caption(), "/pictures/新しいフォルダ");
  EXPECT_EQ(f.FolderText(FolderPanel::ResizeSource), "/pictures/新しいフォルダ");
  EXPECT_EQ(IniProfile::ReadString(Ini(), "DIR", "ModRead", "<none>"), "/pictures/新しいフォルダ");
  DropOn(f.Panel1, {QStringLiteral("/a"), QStringLiteral("/b")});
  EXPECT_EQ(f.Panel1->Caption(), "/");
  EXPECT_EQ(shown_, (std::vector<std::string>{"notice:フォルダをドロップして下さい！"}));
  f.SetBusy(BusyKind::Resize, false);
}

TEST_F(WindowTest, BusyStateFollowsTheTableForBothRuns) {
  TForm1& f = Open();
  QAction* actions[] = {f.Action1, f.Action2, f.Action3, f.Action4, f.Action5,
                        f.Action6, f.Action7, f.Action8, f.Action9, f.Action10};
  QWidget* alwaysOff[] = {f.CheckBox1, f.CheckBox2, f.CheckBox3, f.CheckBox4, f.RadioGroup1, f.RadioGroup3};
  QWidget* videoBoxes[] = {f.CheckBox5, f.CheckBox6, f.CheckBox7, f.CheckBox8};
  QWidget* stayOn[] = {f.Panel3, f.Panel4, f.Panel5, f.Panel6, f.Panel7, f.Panel9, f.Panel1, f.Panel10};
  for (BusyKind kind : {BusyKind::Organise, BusyKind::Resize}) {
    SCOPED_TRACE(kind == BusyKind::Organise ? "organise" : "resize");
    f.SetBusy(kind, true);
    for (QAction* a : actions) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    for (QWidget* w : alwaysOff) EXPECT_FALSE(w->isEnabled());
    for (QWidget* w : videoBoxes) EXPECT_EQ(w->isEnabled(), kind == BusyKind::Resize);
    for (QWidget* w : stayOn) EXPECT_TRUE(w->isEnabled());
    for (QAction* m : {f.N3, f.N4, f.Exif1, f.N6, f.N9, f.N10, f.N5, f.Exit1}) EXPECT_TRUE(m->isEnabled());
    if (kind == BusyKind::Resize) {
      // A video box ticked during a resize run moves the disabled basis group.
      f.CheckBox7->setChecked(true);
      EXPECT_EQ(f.RadioGroup1->ItemIndex(), 1);
    }
    f.SetBusy(kind, false);
    for (QAction* a : actions) EXPECT_TRUE(a->isEnabled());
    for (QWidget* w : alwaysOff) EXPECT_TRUE(w->isEnabled());
    for (QWidget* w : videoBoxes) EXPECT_TRUE(w->isEnabled());
  }
}

TEST_F(WindowTest, ActionStateAndCaptionReachButtonsAndMenuEntries) {
  TForm1& f = Open();
  const std::tuple<QAction*, ActionButton*, QAction*> kBound[] = {
      {f.Action1, f.BitBtn1, f.N1}, {f.Action2, f.BitBtn2, f.N2}, {f.Action8, f.BitBtn9, f.N7},
      {f.Action9, f.BitBtn10, f.N8}, {f.Action3, f.BitBtn3, nullptr}, {f.Action10, f.BitBtn8, nullptr},
      {f.Action4, f.BitBtn4, nullptr}, {f.Action5, f.BitBtn7, nullptr}, {f.Action6, f.BitBtn5, nullptr},
      {f.Action7, f.BitBtn6, nullptr},
  };
  for (auto [action, button, entry] : kBound) {
    SCOPED_TRACE(action->text().toStdString());
    EXPECT_EQ(button->text(), action->text());
    EXPECT_FALSE(button->icon().isNull());
    if (entry && entry != f.N8) {
      EXPECT_EQ(entry->text(), action->text());
    }
    action->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    if (entry) {
      EXPECT_FALSE(entry->isEnabled());
    }
    action->setEnabled(true);
    EXPECT_TRUE(button->isEnabled());
    if (entry) {
      EXPECT_TRUE(entry->isEnabled());
    }
  }
  EXPECT_EQ(f.N8->text().toStdString(), "変換後");
  EXPECT_EQ(f.BitBtn3->text().toStdString(), "日付ファイル名に変更＆整理開始");
  EXPECT_GE(f.ImageList1.size(), 8u);

  // Menus in their order.
  auto texts = [](QMenu* m) {
    std::vector<std::string> t;
    for (QAction* a : m->actions()) t.push_back(a->text().toStdString());
    return t;
  };
  EXPECT_EQ(texts(f.FileMenu), (std::vector<std::string>{"整理元", "整理先", "変換元", "変換後", "終了"}));
  EXPECT_EQ(texts(f.FolderMenu), (std::vector<std::string>{"整理元フォルダ", "整理先フォルダ", "Exif規格外フォルダ",
                                                           "重複再確認フォルダ", "変換元フォルダ", "変換先フォルダ"}));
  EXPECT_EQ(texts(f.HelpMenu), (std::vector<std::string>{"簡易マニュアルを見る"}));
}

// After a No the next type's walk counts on from where the bar was left, clamped to its own
// maximum; Qt's bar would drop to its start when the new maximum is below the kept position.
TEST_F(WindowTest, ProgressAfterANoCountsOnFromTheKeptPosition) {
  struct Case {
    const char* name;
    void (TForm1::*command)();
    const char* mark;
    bool unmarkedTaken;  // restore fails on a taken name; delete fails on a folder
  };
  const Case kCases[] = {
      {"delete @", &TForm1::Action4Execute, "@", false},
      {"restore x2", &TForm1::Action7Execute, "x2", true},
  };
  // Every entry fails, so the questions come in the same order whatever the listing's order:
  // JPEG Yes, No (kept 2); BMP counts on to 3 and 4, No; MOV is clamped to its maximum 2.
  const std::pair<const char*, int> kTypes[] = {{".jpg", 5}, {".bmp", 4}, {".mov", 2}};
  const std::vector<bool> kAnswers = {true, false, true, false, false};
  const std::vector<std::pair<int, int>> kShown = {{1, 5}, {2, 5}, {3, 4}, {4, 4}, {2, 2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir src;
    for (auto [ext, count] : kTypes) {
      for (int i = 0; i < count; ++i) {
        const std::string name = src / (std::string(1, static_cast<char>('a' + i)) + ext);
        if (c.unmarkedTaken) {
          WriteFile(name, "unmarked");
          WriteFile(name + c.mark, "marked");
        } else {
          test::MakeDirs(name + c.mark);
        }
      }
    }
    TForm1& f = Open();
    f.Panel1->SetCaption(src.path());
    f.CheckBox2->setChecked(true);
    f.CheckBox5->setChecked(true);
    std::vector<std::pair<int, int>> shown;
    std::size_t asked = 0;
    TForm1::MessageBoxes boxes;
    boxes.notice = [this](const std::string& t) { shown_.push_back("notice:" + t); };
    boxes.okCancel = [](const std::string&, const std::string&) { return true; };
    boxes.yesNo = [&](const std::string&, const std::string&) {
      shown.emplace_back(f.ProgressBar1->value(), f.ProgressBar1->maximum());
      return asked < kAnswers.size() && kAnswers[asked++];
    };
    f.SetMessageBoxes(boxes);
    (f.*c.command)();
    EXPECT_EQ(shown, kShown);
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    Close();
  }
}

// The same after an Abort in the duplicate prompt of the organise run.
TEST_F(WindowTest, ProgressAfterAnAbortCountsOnFromTheKeptPosition) {
  TempDir src, dst;
  // One second for all: the first of each type is copied, every later one clashes, in any order.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "a.bmp", "b.bmp"}) {
    WriteFile(src / name, name);
    test::SetModificationTime(src / name, 2010, 3, 12, 6, 19, 18);
  }
  TForm1& f = Open();
  f.Panel1->SetCaption(src.path());
  f.Panel2->SetCaption(dst.path());
  f.CheckBox2->setChecked(true);  // BMP: the basis is the file date
  TForm2 prompt(f.Fields(), &f);
  prompt.reportError = [](const std::string&) {};  // these files are no pictures
  Form2 = &prompt;
  // JPEG: copied (1), clash (2) Skip, clash (3) Abort. BMP, maximum 2: copied, clash Abort.
  const std::vector<PictureButton*> kAnswers = {prompt.BitBtn2, prompt.BitBtn1, prompt.BitBtn1};
  std::vector<std::pair<int, int>> shown;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    if (QApplication::activeModalWidget() != &prompt || shown.size() >= kAnswers.size()) return;
    shown.emplace_back(f.ProgressBar1->value(), f.ProgressBar1->maximum());
    kAnswers[shown.size() - 1]->click();
  });
  answerer.start(5);
  f.Action3Execute();
  answerer.stop();
  Form2 = nullptr;
  EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{2, 4}, {3, 4}, {2, 2}}));
  EXPECT_EQ(f.ProgressBar1->value(), 0);
  EXPECT_EQ(shown_, std::vector<std::string>{"notice:整理完了"});
}

// "「x2」一括削除" looks for each file's content under its date name in the destination that
// Panel2 shows: the clash that was the same photo goes, the burst photo with no copy anywhere is
// put to the window's Yes/No question, and No keeps it.
TEST_F(WindowTest, DuplicateDeleteAsksBeforeAPhotoWithoutACopyGoes) {
  TempDir src, dst;
  const std::string photo = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
  WriteFile(src / "IMG_0001.JPGx2", photo);
  WriteFile(src / "IMG_0002.JPGx2", test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8)));
  test::MakeDirs(dst / "2010年03月");
  WriteFile(dst / "2010年03月/20100312_061919.jpg", photo);
  TForm1& f = Open();
  f.Panel1->SetCaption(src.path());
  f.Panel2->SetCaption(dst.path());
  TForm1::MessageBoxes boxes;
  boxes.notice = [this](const std::string& t) { shown_.push_back("notice:" + t); };
  boxes.okCancel = [this](const std::string& t, const std::string& c) {
    shown_.push_back("okcancel:" + c + ":" + t);
    return true;
  };
  boxes.yesNo = [this](const std::string& t, const std::string& c) {
    shown_.push_back("yesno:" + c + ":" + t);
    return false;
  };
  f.SetMessageBoxes(boxes);
  f.BitBtn7->click();
  EXPECT_EQ(shown_, (std::vector<std::string>{
                        "okcancel:削除の確認:重複検出ファイルを全て削除しますか？",
                        "yesno:削除の確認:同じ内容のコピーが見つからないファイルが 1 件あります。"
                        "これらも削除しますか？\nIMG_0002.JPGx2",
                        "notice:削除完了"}));
  EXPECT_EQ(test::ListNames(src.path()), std::vector<std::string>{"IMG_0002.JPGx2"});
  EXPECT_EQ(ReadFile(dst / "2010年03月/20100312_061919.jpg"), photo);
  EXPECT_EQ(f.ProgressBar1->value(), 0);
}

// The coloured caption bars have bevels two pixels wide, the folder panels one: from the top and
// left edges inwards the raised outer bevel is light and the sunken inner one dark, from the
// bottom and right edges the other way round; then the face.
TEST_F(WindowTest, CaptionBarsHaveTwoPixelBevels) {
  TForm1& f = Open();
  f.show();
  const std::pair<Panel*, int> kPanels[] = {{f.Panel5, 2}, {f.Panel6, 2}, {f.Panel7, 2},
                                            {f.Panel9, 2}, {f.Panel1, 1}, {f.Panel10, 1}};
  for (auto [panel, width] : kPanels) {
    SCOPED_TRACE(panel->Caption());
    const QImage image = panel->grab().toImage();
    const QPalette& pal = panel->palette();
    auto expected = [&, width = width](int depth, bool fromTopLeft) {
      const QPalette::ColorRole outer = fromTopLeft ? QPalette::Light : QPalette::Dark;
      const QPalette::ColorRole inner = fromTopLeft ? QPalette::Dark : QPalette::Light;
      return pal.color(depth < width ? outer : depth < 2 * width ? inner : QPalette::Window).name().toStdString();
    };
    auto at = [&](int x, int y) { return image.pixelColor(x, y).name().toStdString(); };
    // Away from the centred caption: near the left end for the rows, mid-height for the columns.
    const int w = image.width(), h = image.height(), x = 12, y = h / 2;
    for (int depth = 0; depth <= 2 * width; ++depth) {
      SCOPED_TRACE(depth);
      EXPECT_EQ(at(x, depth), expected(depth, true)) << "top";
      EXPECT_EQ(at(depth, y), expected(depth, true)) << "left";
      EXPECT_EQ(at(x, h - 1 - depth), expected(depth, false)) << "bottom";
      EXPECT_EQ(at(w - 1 - depth, y), expected(depth, false)) << "right";
    }
  }
}

// Where a button's picture and caption stand: what differs from the same button drawn without
// them. The picture is a solid square while it is measured, so that it is seen whole.
QRect ContentRect(ActionButton* button) {
  const QString text = button->text();
  const QIcon icon = button->icon();
  QPixmap solid(button->iconSize());
  solid.fill(Qt::black);
  button->setIcon(QIcon(solid));
  const QImage full = button->grab().toImage();
  button->setText(QString());
  button->setIcon(QIcon());
  const QImage bare = button->grab().toImage();
  button->setText(text);
  button->setIcon(icon);
  QRect content;
  for (int y = 0; y < full.height(); ++y)
    for (int x = 0; x < full.width(); ++x)
      if (full.pixel(x, y) != bare.pixel(x, y)) content |= QRect(x, y, 1, 1);
  return content;
}

// Picture buttons centre picture and caption as one group, the wide start buttons as well as
// the small ones, picture left of the caption or above it.
TEST_F(WindowTest, PictureButtonsCentrePictureAndCaptionAsOneGroup) {
  TForm1& f = Open();
  f.show();
  for (ActionButton* button : {f.BitBtn1, f.BitBtn2, f.BitBtn3, f.BitBtn4, f.BitBtn5, f.BitBtn6, f.BitBtn7,
                               f.BitBtn8, f.BitBtn9, f.BitBtn10}) {
    SCOPED_TRACE(button->text().toStdString());
    const QRect content = ContentRect(button);
    ASSERT_FALSE(content.isEmpty());
    const int left = content.left(), right = button->width() - 1 - content.right();
    const int top = content.top(), bottom = button->height() - 1 - content.bottom();
    // Ink, not the glyph cells, is measured: a caption that opens with 「 starts right of its cell.
    EXPECT_LE(std::abs(left - right), 2) << "left " << left << ", right " << right;
    EXPECT_LE(std::abs(top - bottom), 1) << "top " << top << ", bottom " << bottom;
  }
}

TEST_F(WindowTest, ShortcutsReportMissingFoldersThroughTheNotice) {
  TForm1& f = Open();
  f.Panel1->SetCaption("");
  f.Panel2->SetCaption("***");
  f.N3Click();
  f.Panel6Click();
  f.Exif1Click();
  f.Panel3Click();
  EXPECT_EQ(shown_, (std::vector<std::string>{"notice:ディレクトリパスが無効です", "notice:ディレクトリが存在しません",
                                              "notice:ディレクトリが存在しません", "notice:ディレクトリが存在しません"}));
}

TEST_F(WindowTest, PlatformErrorInACommandReachesTheGeneralErrorHandler) {
  TForm1& f = Open();
  std::vector<std::string> errors;
  OrimoApplication::SetErrorBoxForTests([&](const std::string& t) { errors.push_back(t); });
  // The settings file turns into a folder: the next folder write cannot replace it.
  std::remove(Ini().c_str());
  test::MakeDirs(Ini());
  SetFolderDialogForTests([](const std::string&) { return std::string("/somewhere"); });
  QMetaObject::invokeMethod(f.BitBtn2, &QAbstractButton::click, Qt::QueuedConnection);
  QCoreApplication::processEvents();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("に書き込めません"), std::string::npos) << errors[0];
  EXPECT_TRUE(f.Action2->isEnabled());  // the window carries on
  // The exit save fails the same way; it is reported, not thrown.
  Close();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].rfind("error:", 0), 0u);
}

TEST_F(WindowTest, SettingsWriteFailureDuringConstructionEscapesTheConstructor) {
  // A folder where the settings file should be: the ModSize write-back cannot replace it.
  test::MakeDirs(Ini());
  EXPECT_THROW(TForm1 f, PlatformError);
}

TEST_F(WindowTest, AReadOnlySettingsFileThatMustTakeModSizeEndsTheStart) {
  // Its folder is writable; the file itself is read-only, also for root.
  WriteIni("ModSize=7\r\n");
  ::chmod(Ini().c_str(), 0444);
  try {
    TForm1 f;
    FAIL() << "the window was built";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), Ini() + " に書き込めません");
  }
  EXPECT_EQ(Opt("ModSize"), "7");
}

TEST_F(WindowTest, ClosingDuringARunWaitsForItsEnd) {
  TForm1& f = Open();
  f.show();
  f.SetBusy(BusyKind::Organise, true);
  f.Exit1->trigger();
  EXPECT_TRUE(f.isVisible());
  f.SetBusy(BusyKind::Organise, false);
  EXPECT_TRUE(f.isVisible());  // closes once control is back in the loop
  QCoreApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
}

// The main window and the prompts it owns carry style sheets; their controls must still take the
// window's face, not the desktop's default one.
TEST_F(WindowTest, ControlsOfTheWindowAndItsPromptsUseTheWindowFace) {
  TForm1& f = Open();
  TForm2 duplicate(f.Fields(), &f);
  TForm3 nonExif(f.Fields(), &f);
  f.show();
  const std::pair<QWidget*, int> kControls[] = {
      {f.Panel1, 12},          {f.Panel10, 12},       {f.BitBtn3, 12},        {f.BitBtn4, 12},
      {f.CheckBox1, 12},       {f.CheckBox3, 12},     {f.GroupBox2, 12},      {f.RadioGroup1, 12},
      {f.Panel5, 16},          {duplicate.Label1, 12}, {duplicate.BitBtn5, 12}, {duplicate.BitBtn4, 12},
      {nonExif.BitBtn4, 12},   {nonExif.Label2, 12},
  };
  for (auto [control, pixels] : kControls) {
    SCOPED_TRACE(control->metaObject()->className());
    EXPECT_EQ(control->font().family().toStdString(), "IPAPGothic");
    EXPECT_EQ(control->font().pixelSize(), pixels);
  }
  for (QRadioButton* item : f.RadioGroup3->findChildren<QRadioButton*>()) {
    EXPECT_EQ(item->font().family().toStdString(), "IPAPGothic");
  }
  // In that face every prompt caption shows whole inside its button.
  for (PictureButton* button : {duplicate.BitBtn1, duplicate.BitBtn2, duplicate.BitBtn3, duplicate.BitBtn4,
                                duplicate.BitBtn5, nonExif.BitBtn1, nonExif.BitBtn2, nonExif.BitBtn3, nonExif.BitBtn4}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_LE(QFontMetrics(button->CaptionFont()).horizontalAdvance(button->text()), button->width() - 6);
  }
}

TEST_F(WindowTest, ToolkitDialogsSpeakJapanese) {
  const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(dir + QStringLiteral("/qtbase_ja.qm"))) GTEST_SKIP() << "no Japanese Qt translations";
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "キャンセル");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes").toStdString(), "はい(&Y)");
}

TEST_F(WindowTest, DesignedGeometryAndStretching) {
  TForm1& f = Open();
  f.show();
  // The designed sizes are outer sizes: the frame, if the platform draws one, comes off; the
  // window stands in the centre of the screen, rounded down as Windows centres.
  const int frame = f.frameGeometry().width() - f.width();
  const QRect area = f.screen()->availableGeometry();
  EXPECT_EQ(f.frameGeometry(),
            QRect(area.x() + (area.width() - 517) / 2, area.y() + (area.height() - 412) / 2, 517, 412));
  f.resize(517 - frame, 412);
  EXPECT_EQ(f.Panel1->geometry(), QRect(104, 48, 385, 57));
  EXPECT_EQ(f.Panel10->geometry(), QRect(208, 152, 280, 57));
  EXPECT_EQ(f.GroupBox2->geometry(), QRect(154, 16, 337, 81));
  EXPECT_EQ(f.Panel3->geometry(), QRect(118, 24, 17, 17));
  EXPECT_EQ(f.ProgressBar1->height(), 25);
  for (int tab = 0; tab < 3; ++tab) EXPECT_EQ(f.PageControl1->tabBar()->tabRect(tab).size(), QSize(100, 20)) << tab;
  EXPECT_EQ(f.font().family().toStdString(), "IPAPGothic");
  EXPECT_EQ(f.font().pixelSize(), 12);
  f.resize(617 - frame, 412);
  EXPECT_EQ(f.Panel1->geometry(), QRect(104, 48, 485, 57));
  EXPECT_EQ(f.BitBtn8->geometry(), QRect(8, 223, 581, 65));
  EXPECT_EQ(f.GroupBox3->geometry(), QRect(254, 104, 337, 81));
  EXPECT_EQ(f.Panel4->geometry(), QRect(156, 164, 17, 17));
}

}  // namespace
}  // namespace orimo

int main(int argc, char** argv) {
  // Test discovery runs the binary without the test environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  orimo::OrimoApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
