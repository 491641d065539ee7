// The main window under a real window manager: a virtual X server with openbox, the window
// measured from outside, as the X server and the manager tell it. The manager adds its frame only
// after the window has been shown, which the offscreen platform cannot show.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QStandardPaths>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/unit1.h"
#include "app/widgets.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

void PrintTo(const QRect& r, std::ostream* out) {
  *out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace orimo {
namespace {

bool HasTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

// A process the test started; ended and waited for with the object.
class Child {
 public:
  // Runs `argv` with `display` as DISPLAY (when given), its output thrown away. `keepFd` stays
  // open in the child.
  Child(const std::vector<std::string>& argv, const std::string& display, int keepFd = -1) {
    pid_ = ::fork();
    if (pid_ != 0) return;
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ~Child() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

 private:
  pid_t pid_ = -1;
};

std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    ::pclose(pipe);
  }
  return text;
}

// The number after `label` in xwininfo's output.
std::optional<int> Field(const std::string& text, const std::string& label) {
  const auto at = text.find(label);
  if (at == std::string::npos) return std::nullopt;
  return std::atoi(text.c_str() + at + label.size());
}

// The window's outer rectangle: the client's place and size (xwininfo) with the frame the
// manager announces around it (_NET_FRAME_EXTENTS: left, right, top, bottom). Nothing while the
// manager has not framed it yet.
std::optional<QRect> OuterRect(const std::string& display, WId window) {
  const std::string id = std::to_string(window);
  const std::string extents = Output("xprop -display " + display + " -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
  int left, right, top, bottom;
  const auto eq = extents.find(" = ");
  if (eq == std::string::npos ||
      std::sscanf(extents.c_str() + eq + 3, "%d, %d, %d, %d", &left, &right, &top, &bottom) != 4)
    return std::nullopt;
  const std::string info = Output("xwininfo -display " + display + " -id " + id + " 2>/dev/null");
  auto x = Field(info, "Absolute upper-left X:"), y = Field(info, "Absolute upper-left Y:");
  auto w = Field(info, "Width:"), h = Field(info, "Height:");
  if (!x || !y || !w || !h) return std::nullopt;
  return QRect(*x - left, *y - top, *w + left + right, *h + top + bottom);
}

TEST(WindowUnderAWindowManager, OuterSizeIsTheDesignedOneAndTheWindowIsCentred) {
  for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop"})
    if (!HasTool(tool)) GTEST_SKIP() << tool << " is not installed";

  // A display of its own: Xvfb picks a free number and writes it to the pipe.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto server = std::make_unique<Child>(
      std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "800x600x24",
                               "-nolisten", "tcp"},
      "", fds[1]);
  ::close(fds[1]);
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  auto manager = std::make_unique<Child>(std::vector<std::string>{"openbox"}, display);
  const auto managerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Output("xprop -display " + display + " -root _NET_SUPPORTING_WM_CHECK 2>/dev/null").find("window id") ==
         std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), managerDeadline) << "openbox did not start";
    QThread::msleep(50);
  }

  test::TempDir base;
  const std::string previous = CurrentDirectory();
  ASSERT_EQ(::chdir(base.path().c_str()), 0);
  ::setenv("DISPLAY", display.c_str(), 1);
  {
    int argc = 3;
    char name[] = "window_manager_tests", platform[] = "-platform", xcb[] = "xcb";
    char* argv[] = {name, platform, xcb, nullptr};
    OrimoApplication app(argc, argv);
    TForm1 form;
    form.show();

    // The expected place: centred on the 800 × 600 screen, as Windows centres (rounded down).
    const QRect expected((800 - 517) / 2, (600 - 412) / 2, 517, 412);
    std::optional<QRect> outer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      outer = OuterRect(display, form.winId());
      if (outer && *outer == expected) break;
      QThread::msleep(50);
    }
    ASSERT_TRUE(outer.has_value()) << "the window manager never framed the window";
    EXPECT_EQ(*outer, expected);
    EXPECT_EQ(form.frameGeometry(), expected);
    // At the designed outer width the stretching controls keep their designed sizes.
    EXPECT_EQ(form.Panel1->geometry(), QRect(104, 48, 385, 57));
    EXPECT_EQ(form.BitBtn3->geometry(), QRect(8, 223, 481, 65));
    EXPECT_EQ(form.GroupBox2->geometry(), QRect(154, 16, 337, 81));
  }
  ASSERT_EQ(::chdir(previous.c_str()), 0);
  manager.reset();
  server.reset();
}

}  // namespace
}  // namespace orimo
