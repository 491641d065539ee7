#include "app/unit1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstring>

#include "app/application.h"
#include "core/log.h"
#include "core/settings.h"
#include "app/widgets.h"
#include "folders/app_message.h"
#include "folders/browse.h"
#include "folders/shell.h"
#include "maintenance/marks.h"
#include "organise/organise_run.h"
#include "prompts/unit2.h"
#include "prompts/unit3.h"
#include "platform/cp932.h"
#include "platform/error.h"
#include "platform/files.h"
#include "resize/resize_run.h"

namespace orimo {

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;
TForm3* Form3 = nullptr;

namespace {

struct FolderInfo {
  const char* key;
  std::size_t threshold;
};

FolderInfo InfoOf(FolderPanel panel) {
  switch (panel) {
    case FolderPanel::OrganiseSource: return {"Read", 65};
    case FolderPanel::OrganiseDestination: return {"Write", 65};
    case FolderPanel::ResizeSource: return {"ModRead", 35};
    case FolderPanel::ResizeDestination: return {"ModWrite", 35};
  }
  return {"Read", 65};
}

int ExecBox(QWidget* parent, const std::string& text, const std::string& caption, QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text), buttons, parent);
  return box.exec();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and end

TForm1::TForm1(QWidget* parent) : QMainWindow(parent), boxes_(RealMessageBoxes(this)) {
  // The design (form1_design.cpp).
  CreateFace();
  CreateActions();
  CreatePages();
  CreateMenus();

  // The start-up steps, in their order. The run-state fields start empty (their initialisers).
  setWindowTitle(QStringLiteral("Orimo Ver.1.01"));
  const std::string current = CurrentDirectory();
  log_ = std::make_unique<TLOG>(current + "/Log.txt", current + "/Log.bak");
  fields_.BaseDir = CurrentDirectory();
  LoadSettingsIntoControls();
  for (FolderPanel p : {FolderPanel::OrganiseSource, FolderPanel::OrganiseDestination, FolderPanel::ResizeSource,
                        FolderPanel::ResizeDestination})
    AlignFolderCaption(p);
  InstallDropTargets();
  constructing_ = false;
}

TForm1::~TForm1() {
  FormDestroy();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormDestroy() {
  Settings s;
  s.read = Panel1->Caption();
  s.write = Panel2->Caption();
  s.modRead = Panel8->Caption();
  s.modWrite = Panel10->Caption();
  s.options = CurrentOptions();  // the preset is not written by the save
  try {
    SaveSettings(SettingsPath(fields_.BaseDir), s);
  } catch (const PlatformError& e) {
    ShowError(e.what());
  }
  log_.reset();
}

TForm1::MessageBoxes TForm1::RealMessageBoxes(QWidget* parent) {
  MessageBoxes b;
  b.notice = [parent](const std::string& text) { ExecBox(parent, text, "Orimo", QMessageBox::Ok); };
  b.okCancel = [parent](const std::string& text, const std::string& caption) {
    return ExecBox(parent, text, caption, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
  };
  b.yesNo = [parent](const std::string& text, const std::string& caption) {
    return ExecBox(parent, text, caption, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  b.error = [](const std::string& text) { OrimoApplication::ShowErrorBox(text); };
  return b;
}

void TForm1::LoadSettingsIntoControls() {
  const Settings s = LoadSettings(SettingsPath(fields_.BaseDir));
  Panel1->SetCaption(s.read);
  Panel2->SetCaption(s.write);
  Panel8->SetCaption(s.modRead);
  Panel10->SetCaption(s.modWrite);
  // Each setting runs the control's handler as the user's change would.
  const std::array<QCheckBox*, 6> typeBoxes = TypeBoxes();
  for (std::size_t i = 0; i < typeBoxes.size(); ++i) typeBoxes[i]->setChecked(s.options.types[i]);
  RadioGroup3->SetItemIndex(s.options.sizePreset);
  RadioGroup1->SetItemIndex(static_cast<int>(s.options.dateBasis));
  CheckBox3->setChecked(s.options.markOrganised);
  CheckBox4->setChecked(s.options.markDuplicates);
}

void TForm1::InstallDropTargets() {
  appMessage_ = new AppMessage(this);
  appMessage_->AddPanel(Panel1, [this](const std::vector<std::string>& p) { AtEdge([&] { Panel1DropFiles(p); }); });
  appMessage_->AddPanel(Panel2, [this](const std::vector<std::string>& p) { AtEdge([&] { Panel2DropFiles(p); }); });
  appMessage_->AddPanel(Panel8, [this](const std::vector<std::string>& p) { AtEdge([&] { Panel8DropFiles(p); }); });
  appMessage_->AddPanel(Panel10, [this](const std::vector<std::string>& p) { AtEdge([&] { Panel10DropFiles(p); }); });
  if (qApp) qApp->installEventFilter(appMessage_);
}

// ---------------------------------------------------------------------------------------------
// Window behaviour

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  PlaceOnScreen();
  // The window manager's frame is there by the time the window is first exposed.
  if (placement_ != Placement::Final && windowHandle()) windowHandle()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Expose && watched == windowHandle()) {
    PlaceOnScreen();
    if (placement_ == Placement::Final) watched->removeEventFilter(this);
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  StretchWithWidth();
}

void TForm1::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  PlaceOnScreen();  // until the frame stands where it belongs
}

void TForm1::PlaceOnScreen() {
  // The designed size is the outer size, and the window stands in the centre of its screen. A
  // window manager adds its frame only after the window is shown (it takes the window into a
  // frame of its own then), and the toolkit may place the client rather than the frame until it
  // knows the frame; so the placement is made again, at the next expose or move, until the frame
  // stands there (a few times at most, never fighting the user); from then on the window is the
  // user's to move and size.
  if (placement_ == Placement::Final || !isVisible()) return;
  // The frame as the window system reports it; while the window manager is still taking the
  // window in, the toolkit may hold sizes of different moments, which give no frame at all.
  const QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const bool plausible = margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0 &&
                         margins.left() + margins.right() < kDesignWidth / 2 &&
                         margins.top() + margins.bottom() < kDesignHeight / 2;
  if (!plausible) return;
  const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
  QRect target(0, 0, kDesignWidth, kDesignHeight);
  if (QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    target.moveTo(area.x() + (area.width() - kDesignWidth) / 2, area.y() + (area.height() - kDesignHeight) / 2);
  }
  if (frame == QSize(0, 0)) {
    if (placement_ == Placement::Unframed) return;  // placed; a window manager may still frame it
    placement_ = Placement::Unframed;
  } else {
    if (frameGeometry() == target || ++framedPlacements_ > 4) {
      placement_ = Placement::Final;
      return;
    }
    placement_ = Placement::Framed;
  }
  resize(kDesignWidth - frame.width(), kDesignHeight - frame.height());
  move(target.topLeft());
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // A run is pumping messages inside a handler; ending the loop under it would destroy the
    // window it writes to. The window closes itself as soon as the run has ended.
    closeWhenIdle_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void TForm1::Exit1Click() { close(); }

// ---------------------------------------------------------------------------------------------
// RunHost

std::string TForm1::FolderText(FolderPanel panel) { return FolderPanelWidget(panel)->Caption(); }

Panel* TForm1::FolderPanelWidget(FolderPanel panel) const {
  switch (panel) {
    case FolderPanel::OrganiseSource: return Panel1;
    case FolderPanel::OrganiseDestination: return Panel2;
    case FolderPanel::ResizeSource: return Panel8;
    case FolderPanel::ResizeDestination: return Panel10;
  }
  return Panel1;
}

std::array<QCheckBox*, 6> TForm1::TypeBoxes() const {
  return {CheckBox1, CheckBox2, CheckBox5, CheckBox6, CheckBox7, CheckBox8};  // file-type table order
}

Options TForm1::CurrentOptions() {
  Options o;
  const std::array<QCheckBox*, 6> typeBoxes = TypeBoxes();
  for (std::size_t i = 0; i < typeBoxes.size(); ++i) o.types.Set(i, typeBoxes[i]->isChecked());
  o.dateBasis = RadioGroup1->ItemIndex() == 0 ? DateBasis::CaptureDate : DateBasis::FileDate;
  o.markOrganised = CheckBox3->isChecked();
  o.markDuplicates = CheckBox4->isChecked();
  o.sizePreset = RadioGroup3->ItemIndex();
  return o;
}

void TForm1::SetBusy(BusyKind kind, bool busy) {
  busy_ = busy;
  for (QAction* a : {Action1, Action2, Action3, Action4, Action5, Action6, Action7, Action8, Action9, Action10})
    a->setEnabled(!busy);
  for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) b->setEnabled(!busy);
  const bool videoBoxes = !busy || kind == BusyKind::Resize;
  for (QCheckBox* b : {CheckBox5, CheckBox6, CheckBox7, CheckBox8}) b->setEnabled(videoBoxes);
  RadioGroup1->setEnabled(!busy);
  RadioGroup3->setEnabled(!busy);
  if (!busy && closeWhenIdle_) {
    closeWhenIdle_ = false;
    // After the handler that ran the run has returned to the loop.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

void TForm1::SetProgressMax(int maximum) {
  // A zero range would turn the bar into a busy indicator; an empty walk shows an empty bar.
  // The position stays, clamped into the new range, as the system's bar keeps it: a walk that
  // follows one the user stopped counts on from there. Qt's bar would go back to its start.
  const int kept = ProgressBar1->value();
  ProgressBar1->setRange(0, std::max(1, maximum));
  ProgressBar1->setValue(std::clamp(kept, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TForm1::SetProgress(int position) {
  // Clamped into the range as the system's bar does; Qt's bar would ignore the value.
  ProgressBar1->setValue(std::clamp(position, ProgressBar1->minimum(), ProgressBar1->maximum()));
}

void TForm1::StepProgress() { SetProgress(ProgressBar1->value() + 1); }

void TForm1::ProcessMessages() { QCoreApplication::processEvents(); }

void TForm1::Notice(const std::string& text) { boxes_.notice(text); }

bool TForm1::AskOkCancel(const std::string& text, const std::string& caption) { return boxes_.okCancel(text, caption); }

bool TForm1::AskYesNo(const std::string& text, const std::string& caption) { return boxes_.yesNo(text, caption); }

void TForm1::ShowError(const std::string& text) { boxes_.error(text); }

void TForm1::ShowDuplicatePrompt() {
  if (Form2)
    Form2->exec();
  else
    fields_.PromptAnswer = AnswerAbort;
}

void TForm1::ShowNonExifPrompt() {
  if (Form3)
    Form3->exec();
  else
    fields_.PromptAnswer = AnswerAbort;
}

// ---------------------------------------------------------------------------------------------
// Commands

void TForm1::Action1Execute() { BrowseInto(FolderPanel::OrganiseSource); }
void TForm1::Action2Execute() { BrowseInto(FolderPanel::OrganiseDestination); }
void TForm1::Action8Execute() { BrowseInto(FolderPanel::ResizeSource); }
void TForm1::Action9Execute() { BrowseInto(FolderPanel::ResizeDestination); }

// The commands' results are not used: the runs have told the user all there is to tell through
// the window (notices, questions, the error box).
void TForm1::Action3Execute() { static_cast<void>(OrganiseCommand(*this)); }
void TForm1::Action10Execute() { static_cast<void>(ResizeCommand(*this)); }
void TForm1::Action4Execute() { static_cast<void>(DeleteMarkedCommand(*this, Mark::Organised)); }
void TForm1::Action5Execute() { static_cast<void>(DeleteMarkedCommand(*this, Mark::Duplicate)); }
void TForm1::Action6Execute() { static_cast<void>(RestoreMarkedCommand(*this, Mark::Organised)); }
void TForm1::Action7Execute() { static_cast<void>(RestoreMarkedCommand(*this, Mark::Duplicate)); }

void TForm1::AtEdge(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const PlatformError& e) {
    // While the window is being built the error ends the start, with its message.
    if (constructing_) throw;
    OrimoApplication::ShowErrorBox(e.what());
  }
}

void TForm1::AlignFolderCaption(FolderPanel panel) {
  Panel* p = FolderPanelWidget(panel);
  const bool longer = Cp932Length(p->Caption()) > InfoOf(panel).threshold;
  p->setAlignment(longer ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter);
}

bool TForm1::AcceptPath(const std::string& path) {
  // A path the 260-byte buffers cannot hold is refused whole rather than cut to a wrong folder;
  // one the settings file cannot store (a character without a CP932 form, or a line break, which
  // would end its line there) would make every later save of the settings fail.
  if (Cp932Length(path) > kMaxPathBytes) {
    Notice(kPathTooLong);
    return false;
  }
  if (!ToCp932(path) || path.find_first_of("\r\n") != std::string::npos) {
    Notice(kPathNotStorable);
    return false;
  }
  return true;
}

void TForm1::BrowseInto(FolderPanel panel) {
  BrowseBuffer.fill(0);
  Panel* p = FolderPanelWidget(panel);
  const std::string chosen = BrowseForFolder(this, p->Caption());
  if (!AcceptPath(chosen)) return;
  const std::string bytes = ToCp932(chosen).value_or(std::string());
  std::memcpy(BrowseBuffer.data(), bytes.data(), std::min(bytes.size(), kMaxPathBytes));
  if (chosen.empty()) {
    p->SetCaption("");
    return;
  }
  p->SetCaption(chosen);
  AlignFolderCaption(panel);
  WriteFolderSetting(SettingsPath(fields_.BaseDir), InfoOf(panel).key, p->Caption());
}

void TForm1::DropInto(FolderPanel panel, const std::vector<std::string>& paths) {
  raise();
  activateWindow();
  if (paths.size() != 1) {
    Notice("フォルダをドロップして下さい！");
    return;
  }
  if (!AcceptPath(paths[0])) return;
  Panel* p = FolderPanelWidget(panel);
  p->SetCaption(paths[0]);
  AlignFolderCaption(panel);
  WriteFolderSetting(SettingsPath(fields_.BaseDir), InfoOf(panel).key, p->Caption());
}

void TForm1::Panel1DropFiles(const std::vector<std::string>& paths) { DropInto(FolderPanel::OrganiseSource, paths); }
void TForm1::Panel2DropFiles(const std::vector<std::string>& paths) { DropInto(FolderPanel::OrganiseDestination, paths); }
void TForm1::Panel8DropFiles(const std::vector<std::string>& paths) { DropInto(FolderPanel::ResizeSource, paths); }
void TForm1::Panel10DropFiles(const std::vector<std::string>& paths) { DropInto(FolderPanel::ResizeDestination, paths); }

// ---------------------------------------------------------------------------------------------
// Option rules

// The date-basis rule, the same as orimo-cli's: while any type but JPEG is ticked the basis is
// the file date. Selecting the selected item changes nothing, so the rule ends after one step.
void TForm1::ApplyDateBasisRule() {
  if (ForcesFileDate(CurrentOptions().types)) RadioGroup1->SetItemIndex(static_cast<int>(DateBasis::FileDate));
}

void TForm1::CheckBox2Click() { ApplyDateBasisRule(); }
void TForm1::CheckBox5Click() { ApplyDateBasisRule(); }
void TForm1::CheckBox6Click() { ApplyDateBasisRule(); }
void TForm1::CheckBox7Click() { ApplyDateBasisRule(); }
void TForm1::CheckBox8Click() { ApplyDateBasisRule(); }
void TForm1::RadioGroup1Click() { ApplyDateBasisRule(); }

void TForm1::RadioGroup3Click() { WriteModSize(SettingsPath(fields_.BaseDir), RadioGroup3->ItemIndex()); }

// ---------------------------------------------------------------------------------------------
// Shortcuts

void TForm1::OpenFolder(const std::string& path) {
  OpenFolderInShell(path, [this](const std::string& text) { Notice(text); });
}

void TForm1::Panel5Click() { OpenFolder(Panel1->Caption()); }
void TForm1::Panel6Click() { OpenFolder(Panel2->Caption()); }
void TForm1::Panel7Click() { OpenFolder(Panel8->Caption()); }
void TForm1::Panel9Click() { OpenFolder(Panel10->Caption()); }
void TForm1::Panel3Click() { OpenFolder(fields_.BaseDir + "/ExifNG"); }
void TForm1::Panel4Click() { OpenFolder(fields_.BaseDir + "/Recheck"); }
void TForm1::N3Click() { Panel5Click(); }
void TForm1::N4Click() { Panel6Click(); }
void TForm1::N9Click() { Panel7Click(); }
void TForm1::N10Click() { Panel9Click(); }
void TForm1::Exif1Click() { Panel3Click(); }
void TForm1::N6Click() { Panel4Click(); }

void TForm1::N5Click() {
  OpenDocument(fields_.BaseDir + "/Manual.txt", "", [this](const std::string& text) { Notice(text); });
}

}  // namespace orimo
