/*
 * Checks how log lines are laid out and how the log file grows and rotates. FormatLogLine turns a
 * message and a broken-down time into one CP932 line, and TLOG writes such lines to a log path.
 * Before the next line, TLOG moves a log of 20000 bytes or more to the backup path. The fixture
 * pins TLOG's clock with SetClock so every written line equals kLine. The file tests set up sizes,
 * permissions, folders and a pipe beforehand to drive each rotation and failure path.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>

#include "core/log.h"
#include "platform/cp932.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Builds a std::tm from plain calendar values by applying its offsets: 2024 becomes tm_year 124
// and March becomes tm_mon 2, while every field not set here stays zero.
std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  return tm;
}

// The layout is a two-digit year, month and day, two spaces, the time in parentheses, then the
// message and CRLF. A newline inside the message becomes CRLF too, which is why the third case
// ends with two. Non-ASCII text is compared in its CP932 form.
TEST(TLOG, LineLayout) {
  struct Case {
    std::tm when;
    const char* message;
    std::string line;
  } const kCases[] = {
      {Moment(2024, 3, 15, 9, 5, 7), "abc", "240315  (09:05:07) abc\r\n"},
      {Moment(2009, 12, 31, 0, 0, 7), "", "091231  (00:00:07) \r\n"},
      {Moment(2010, 1, 1, 23, 59, 59), "整理終了　FindClose(hFind)\n",
       *ToCp932("100101  (23:59:59) 整理終了　FindClose(hFind)\r\n\r\n")},
      {Moment(2010, 1, 1, 1, 2, 3), "コピー失敗：中止　　FindClose(hFind)",
       *ToCp932("100101  (01:02:03) コピー失敗：中止　　FindClose(hFind)\r\n")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(FormatLogLine(c.message, c.when), c.line);
  }
}

class TLOGFiles : public ::testing::Test {
 protected:
  TempDir dir;
  // Members initialise in declaration order, so dir must come before the paths built from it, and
  // both paths must come before log.
  std::string logPath = dir / "Log.txt";
  std::string bakPath = dir / "Log.bak";
  TLOG log{logPath, bakPath};
  void SetUp() override {
    // A fixed clock makes each Write produce exactly kLine, whatever the real time.
    log.SetClock([] { return Moment(2024, 3, 15, 9, 5, 7); });
  }
  static constexpr const char* kLine = "240315  (09:05:07) new\r\n";
};

TEST_F(TLOGFiles, FirstWriteCreatesTheLogAndLeavesTheBackup) {
  log.Write("new");
  EXPECT_EQ(ReadFile(logPath), kLine);
  EXPECT_FALSE(test::PathExists(bakPath));
  log.Write("new");
  EXPECT_EQ(ReadFile(logPath), std::string(kLine) + kLine);
}

// Rotation is decided from the log's size before the line goes in, and a rotation replaces
// whatever the backup held before.
TEST_F(TLOGFiles, RotatesFromExactly20000Bytes) {
  const std::string almost(19999, 'a');
  WriteFile(logPath, almost);
  WriteFile(bakPath, "older");
  log.Write("new");  // 19999 bytes: appended, now beyond the limit
  EXPECT_EQ(ReadFile(logPath), almost + kLine);
  EXPECT_EQ(ReadFile(bakPath), "older");
  log.Write("new");  // the next line rotates
  EXPECT_EQ(ReadFile(bakPath), almost + kLine);
  EXPECT_EQ(ReadFile(logPath), kLine);

  // At exactly 20000 bytes the log is already at the limit, so the very first write rotates it.
  const std::string exact(20000, 'b');
  WriteFile(logPath, exact);
  log.Write("new");
  EXPECT_EQ(ReadFile(bakPath), exact);
  EXPECT_EQ(ReadFile(logPath), kLine);
}

// When TLOG cannot remove the backup, the test expects the backup to keep its content, the old log
// to be discarded rather than kept, and the line to start a fresh log. Each case gets its own
// TempDir so nothing carries over between cases.
TEST_F(TLOGFiles, BackupThatCannotBeDeletedStaysAndANewLogStarts) {
  const struct {
    const char* what;
    std::function<void(const std::string& bak)> make;
    std::function<std::string(const std::string& bak)> read;
  } kCases[] = {
      {"a read-only backup",
       [](const std::string& bak) {
         WriteFile(bak, "read-only backup");
         ::chmod(bak.c_str(), 0444);
       },
       [](const std::string& bak) { return ReadFile(bak); }},
      {"a folder in the backup's place",
       [](const std::string& bak) {
         test::MakeDirs(bak);
         WriteFile(bak + "/keep", "x");
       },
       [](const std::string& bak) { return ReadFile(bak + "/keep"); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir here;
    TLOG at(here / "Log.txt", here / "Log.bak");
    at.SetClock([] { return Moment(2024, 3, 15, 9, 5, 7); });
    c.make(here / "Log.bak");
    const std::string before = c.read(here / "Log.bak");
    WriteFile(here / "Log.txt", std::string(20000, 'c'));
    at.Write("new");
    EXPECT_EQ(ReadFile(here / "Log.txt"), kLine);  // the old log is gone, the line starts a new one
    EXPECT_EQ(c.read(here / "Log.bak"), before);
  }
}

// A short log that cannot be written to is left untouched and the line is lost, yet the test
// expects rotation to happen regardless of the file's read-only mode.
TEST_F(TLOGFiles, ReadOnlyLogIsNotWrittenButStillRotated) {
  WriteFile(logPath, "short, read-only");
  ::chmod(logPath.c_str(), 0444);
  log.Write("new");
  EXPECT_EQ(ReadFile(logPath), "short, read-only");
  // Once it has grown to the limit it is rotated, and the line starts a new log.
  ::chmod(logPath.c_str(), 0644);
  WriteFile(logPath, std::string(20000, 'r'));
  ::chmod(logPath.c_str(), 0444);
  log.Write("new");
  EXPECT_EQ(ReadFile(bakPath), std::string(20000, 'r'));
  EXPECT_EQ(ReadFile(logPath), kLine);
}

// A log this user cannot open for writing is still measured and rotated before the line.
TEST_F(TLOGFiles, ALogThatCannotBeOpenedIsStillRotated) {
  WriteFile(logPath, std::string(20000, 'o'));  // root's, not writable by anyone else
  ::chmod(dir.path().c_str(), 0777);
  int status = test::AsNobody([&] {
    log.Write("new");
    return ReadFile(logPath) == kLine && ReadFile(bakPath) == std::string(20000, 'o') ? 0 : 1;
  });
  // AsNobody gives a negative status when it cannot switch users; otherwise the status is the
  // lambda's 0 when both files match, or 1.
  if (status < 0) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(status, 0);
}

TEST_F(TLOGFiles, UnwritableLogIsSilent) {
  // TLOG does not create missing folders, and Write reports no failure to the caller.
  TLOG nowhere(dir / "missing/Log.txt", dir / "missing/Log.bak");
  EXPECT_NO_THROW(nowhere.Write("lost"));
  EXPECT_FALSE(test::PathExists(dir / "missing"));
  // A pipe in the log's place neither blocks nor is written.
  ASSERT_EQ(::mkfifo(logPath.c_str(), 0600), 0);
  EXPECT_NO_THROW(log.Write("lost"));
}

}  // namespace
}  // namespace orimo
