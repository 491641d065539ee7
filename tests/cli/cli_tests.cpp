// The command-line front end, run as the built executable without a terminal.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "organise/organise_run.h"
#include "platform/files.h"
#include "tests/cli/cli_process.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/fake_host.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ListTree;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using test::CliRun;
using test::RunCli;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(CliExif, OneLinePerFileInOrder) {
  TempDir dir;
  test::ExifFixture blanks;
  blanks.date = "    :  :     :  :  ";
  test::ExifFixture empty;
  empty.date = std::string(19, '\0');
  test::ExifFixture noDate;
  noDate.dateAt = -1;
  WriteFile(dir / "a.jpg", test::BuildExifJpeg({}));
  WriteFile(dir / "b.jpg", test::BuildExifJpeg(blanks));
  WriteFile(dir / "c.jpg", test::BuildExifJpeg(empty));
  WriteFile(dir / "d.jpg", test::BuildExifJpeg(noDate));
  CliRun r = RunCli({"exif", "a.jpg", "b.jpg", "c.jpg", "d.jpg", "missing.jpg"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "a.jpg\tOK\t20100312_061919\n"
            "b.jpg\tOK\t        _      \n"
            "c.jpg\tOK\t\n"
            "d.jpg\tFAIL\t4\n"
            "missing.jpg\tFAIL\t1\n");
}

// A source folder with a clash inside the run, one with a taken target, an unreadable date
// and a marked file.
class CliOrganise : public ::testing::Test {
 protected:
  TempDir base;
  std::string from = base / "card";
  std::string to = base / "photos";

  void SetUp() override {
    test::MakeDirs(from);
    test::MakeDirs(to + "/2011年05月");
    WriteFile(from + "/IMG_0001.JPG", test::PhotoWithDate("2010:03:12 06:19:19"));
    WriteFile(from + "/IMG_0002.JPG", test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8)));
    WriteFile(from + "/IMG_0003.jpg", test::PhotoWithDate("2011:05:01 10:00:00"));
    WriteFile(to + "/2011年05月/20110501_100000.jpg", "already there");
    WriteFile(from + "/IMG_0004.jpg", "no exif at all");
    WriteFile(from + "/IMG_0005.jpg@", "marked before");
    WriteFile(from + "/IMG_0006.jpg", test::PhotoWithDate("2012:01:02 03:04:05"));
  }

  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args{"organise", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg",
                                  "--basis", "exif"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(CliOrganise, DryRunTouchesNothingAndPredictsTheRun) {
  auto before = ListTree(base.path());
  struct stat st {};
  ::stat((from + "/IMG_0001.JPG").c_str(), &st);
  CliRun dry = RunCli(Args({"--dry-run"}), base.path());
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_EQ(ListTree(base.path()), before);
  struct stat after {};
  ::stat((from + "/IMG_0001.JPG").c_str(), &after);
  EXPECT_EQ(st.st_mtim.tv_sec, after.st_mtim.tv_sec);

  std::set<std::string> copies, clashes;
  for (const auto& line : Lines(dry.out)) {
    if (line.rfind("copy ", 0) == 0) copies.insert(line);
    if (line.rfind("clash ", 0) == 0) clashes.insert(line);
  }
  const std::string m10 = to + "/2010年03月/20100312_061919.jpg";
  const std::string m11 = to + "/2011年05月/20110501_100000.jpg";
  const std::string m12 = to + "/2012年01月/20120102_030405.jpg";
  // IMG_0001 and IMG_0002 share a second: whichever the listing yields first is copied.
  EXPECT_EQ(copies.size(), 2u);
  EXPECT_TRUE(copies.count("copy " + from + "/IMG_0006.jpg -> " + m12));
  EXPECT_EQ(clashes.size(), 2u);
  EXPECT_TRUE(clashes.count("clash " + from + "/IMG_0003.jpg -> " + m11));
  EXPECT_NE(dry.out.find("unreadable " + from + "/IMG_0004.jpg stage 1\n"), std::string::npos);
  EXPECT_EQ(dry.out.find("IMG_0005"), std::string::npos);  // a marked name is no "*.jpg" entry
  EXPECT_NE(dry.out.find("would copy 2, marked 4, clashes 2, unreadable 1, to side folders 0\n"), std::string::npos);

  CliRun real = RunCli(Args({"--on-clash", "skip", "--on-unreadable", "skip"}), base.path());
  EXPECT_EQ(real.status, 1) << real.err;
  EXPECT_NE(real.out.find("copied 2, marked 4, clashes 2, unreadable 1, to side folders 0\n"), std::string::npos);
  for (const auto& line : copies) {
    std::string source = line.substr(5, line.find(" -> ") - 5);
    std::string target = line.substr(line.find(" -> ") + 4);
    EXPECT_EQ(ReadFile(target), ReadFile(source + "@")) << line;
  }
  for (const auto& line : clashes) {
    std::string source = line.substr(6, line.find(" -> ") - 6);
    EXPECT_TRUE(test::PathExists(source + "x2")) << line;
  }
  EXPECT_EQ(ReadFile(m11), "already there");
}

TEST_F(CliOrganise, SameResultAsTheWindowsRun) {
  // The same fixture organised headless, as the window does it, with the same answers.
  TempDir twin;
  std::string twinFrom = twin / "card", twinTo = twin / "photos";
  test::MakeDirs(twinFrom);
  test::MakeDirs(twinTo + "/2011年05月");
  for (const auto& name : test::ListNames(from)) WriteFile(twinFrom + "/" + name, ReadFile(from + "/" + name));
  WriteFile(twinTo + "/2011年05月/20110501_100000.jpg", "already there");
  test::FakeHost host(twin.path());
  host.folders[FolderPanel::OrganiseSource] = twinFrom;
  host.folders[FolderPanel::OrganiseDestination] = twinTo;
  host.nonExifAnswers = {AnswerToSideFolder};
  host.duplicateAnswers = {AnswerToSideFolder, AnswerToSideFolder};
  (void)OrganiseCommand(host);

  CliRun r = RunCli(Args({"--on-clash", "recheck", "--on-unreadable", "exifng"}), base.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(ListTree(to), ListTree(twinTo));
  EXPECT_EQ(test::ListNames(from), test::ListNames(twinFrom));
  EXPECT_EQ(ListTree(base / "Recheck"), ListTree(twin / "Recheck"));
  EXPECT_EQ(ListTree(base / "ExifNG"), ListTree(twin / "ExifNG"));
  // The same log lines, the paths aside.
  test::FakeHost reader(base.path());
  auto cliLog = reader.LogMessages();
  auto windowLog = host.LogMessages();
  ASSERT_EQ(cliLog.size(), windowLog.size());
  for (std::size_t i = 0; i < cliLog.size(); ++i) {
    std::string a = cliLog[i], b = windowLog[i];
    if (a.find(base.path()) != std::string::npos) a.replace(a.find(base.path()), base.path().size(), "BASE");
    if (b.find(twin.path()) != std::string::npos) b.replace(b.find(twin.path()), twin.path().size(), "BASE");
    EXPECT_EQ(a, b) << i;
  }
}

TEST_F(CliOrganise, ExitCodes) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;  // part of standard error
  } const kCases[] = {
      {{"--on-unreadable", "skip"}, 2, "--on-clash"},
      {{"--on-clash", "skip"}, 2, "--on-unreadable"},
      {{"--on-clash", "maybe", "--on-unreadable", "skip"}, 2, "--on-clash"},
      {{"--frobnicate"}, 2, "--frobnicate"},
      {{"--from", "/nonexistent", "--on-clash", "skip", "--on-unreadable", "skip"}, 2,
       "ディレクトリ設定が正しくありません"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.args[0]);
    auto before = ListTree(base.path());
    CliRun r = RunCli(Args(c.args), base.path());
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(ListTree(base.path()), before);
  }
}

// A side-folder copy needs a source it can read: the dry run predicts the copy of a file that
// cannot be opened as failing, as the run then finds it. Root reads every file, so the program
// runs as nobody then.
TEST(CliOrganiseSideFolder, DryRunPredictsACopyOfAnUnreadableSourceAsFailing) {
  TempDir base;
  const std::string from = base / "card", to = base / "photos";
  test::MakeDirs(from);
  test::MakeDirs(to);
  WriteFile(from + "/open.jpg", "no exif");
  WriteFile(from + "/locked.jpg", "no exif, and no reading");
  ASSERT_EQ(::chmod((from + "/locked.jpg").c_str(), 0), 0);
  const bool root = ::geteuid() == 0;
  for (const std::string& folder : {base.path(), from, to}) ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  const uid_t user = root ? 65534 : test::kSameUser;
  const std::vector<std::string> args{"organise", "--base", base.path(), "--from", from, "--to", to, "--types",
                                      "jpeg", "--basis", "exif", "--on-clash", "skip", "--on-unreadable", "exifng"};
  std::vector<std::string> dryArgs = args;
  dryArgs.push_back("--dry-run");

  CliRun dry = RunCli(dryArgs, base.path(), user);
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_NE(dry.out.find("would copy 0, marked 0, clashes 0, unreadable 2, to side folders 1\n"), std::string::npos)
      << dry.out;
  CliRun real = RunCli(args, base.path(), user);
  EXPECT_EQ(real.status, 1) << real.err;
  EXPECT_NE(real.out.find("copied 0, marked 0, clashes 0, unreadable 2, to side folders 1\n"), std::string::npos)
      << real.out;
  EXPECT_EQ(test::ListNames(base / "ExifNG"), std::vector<std::string>{"1_open.jpg"});
}

TEST(CliOrganiseClean, EverythingOrganisedExitsZeroAndSettingsAreRead) {
  TempDir base;
  test::MakeDirs(base / "in");
  test::MakeDirs(base / "out");
  WriteFile(base / "in/a.bmp", "bitmap");
  test::SetModificationTime(base / "in/a.bmp", 2010, 3, 12, 6, 19, 19);
  // Orimo.ini gives the folders and the types; BMP forces the file date.
  WriteFile(base / "Orimo.ini", "[DIR]\r\nRead=" + base.path() + "/in\r\nWrite=" + base.path() +
                                    "/out\r\n[OPT]\r\nJPEG=1\r\nBMP=0\r\nSearch=0\r\n");
  const std::string ini = ReadFile(base / "Orimo.ini");
  CliRun r = RunCli({"organise", "--on-clash", "abort", "--on-unreadable", "abort"}, base.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ListTree(base / "out"), std::vector<std::string>{"2010年03月/20100312_061918.bmp"});
  EXPECT_TRUE(test::PathExists(base / "in/a.bmp@"));
  EXPECT_EQ(ReadFile(base / "Orimo.ini"), ini);  // never written
}

TEST(CliResize, ConvertsAndNamesTheFileThatEndsTheRun) {
  TempDir base;
  test::MakeDirs(base / "in");
  test::MakeDirs(base / "out");
  WriteFile(base / "in/a.JPG", test::SmallJpeg(40, 30));
  CliRun ok = RunCli({"resize", "--from", base / "in", "--to", base / "out", "--size", "0"}, base.path());
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_NE(ok.out.find("変換完了"), std::string::npos);
  EXPECT_TRUE(test::PathExists(base / "out/a.JPG"));

  WriteFile(base / "in/a.JPG", "not a picture");
  CliRun bad = RunCli({"resize", "--from", base / "in", "--to", base / "out", "--size", "0"}, base.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find(base / "in/a.JPG: JPEG エラー #"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out.find("変換完了"), std::string::npos);
}

// Folders a resize cannot run with are a folder settings error: exit 2, nothing written.
TEST(CliResize, FolderErrorsExitTwo) {
  TempDir base;
  test::MakeDirs(base / "in");
  WriteFile(base / "in/a.jpg", test::SmallJpeg(40, 30));
  ASSERT_EQ(::symlink((base / "in").c_str(), (base / "link").c_str()), 0);
  struct Case {
    const char* what;
    std::string to;
    const char* message;
  } const kCases[] = {
      {"no destination", base / "missing", "ディレクトリ設定が正しくありません"},
      {"the same folder", base / "in", "変換元と変換先が同じフォルダです"},
      {"the same folder by another path", base / "link/", "変換元と変換先が同じフォルダです"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadFile(base / "in/a.jpg");
    CliRun r = RunCli({"resize", "--from", base / "in", "--to", c.to, "--size", "0"}, base.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("変換完了"), std::string::npos);
    EXPECT_EQ(ReadFile(base / "in/a.jpg"), before);
  }
}

TEST(CliMarks, DeleteNeedsYesWithoutATerminalAndReportsFailures) {
  TempDir base;
  test::MakeDirs(base / "in/album.jpg@");
  WriteFile(base / "in/a.jpg@", "x");
  WriteFile(base / "in/b.jpg", "y");
  CliRun refused = RunCli({"delete-marked", "--mark", "@", "--from", base / "in"}, base.path());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos);
  EXPECT_TRUE(test::PathExists(base / "in/a.jpg@"));

  CliRun done = RunCli({"delete-marked", "--mark", "@", "--from", base / "in", "--yes"}, base.path());
  EXPECT_EQ(done.status, 1);  // the folder named like a marked file cannot be deleted
  EXPECT_NE(done.err.find(base / "in/album.jpg@"), std::string::npos);
  EXPECT_NE(done.out.find("削除完了"), std::string::npos);
  EXPECT_EQ(test::ListNames(base / "in"), (std::vector<std::string>{"album.jpg@", "b.jpg"}));

  WriteFile(base / "in/c.jpgx2", "z");
  CliRun restored = RunCli({"restore-marked", "--mark", "x2", "--from", base / "in"}, base.path());
  EXPECT_EQ(restored.status, 0);
  EXPECT_TRUE(test::PathExists(base / "in/c.jpg"));
}

// On a terminal a failed entry asks the window's question: "n" ends that type's walk, "y" goes
// on. Every entry here fails, so the questions come in the same order whatever the listing's:
// JPEG's first is answered n, BMP's two y and n.
TEST(CliMarks, OnATerminalAFailureAsksAndNoEndsThatType) {
  struct Case {
    const char* command;
    const char* mark;
    bool unmarkedTaken;  // restore fails on a taken name; delete fails on a folder
    const char* done;
  } const kCases[] = {
      {"delete-marked", "@", false, "削除完了"},
      {"restore-marked", "x2", true, "ファイル名復元完了"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.command);
    TempDir base;
    const std::string from = base / "in";
    test::MakeDirs(from);
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "a.bmp", "b.bmp"}) {
      const std::string path = from + "/" + name;
      if (c.unmarkedTaken) {
        WriteFile(path, "unmarked");
        WriteFile(path + c.mark, "marked");
      } else {
        test::MakeDirs(path + c.mark);
      }
    }
    CliRun r = test::RunCliOnTerminal(
        {c.command, "--mark", c.mark, "--from", from, "--types", "jpeg,bmp", "--yes"}, base.path(), "n\ny\nn\n");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::size_t questions = 0, jpeg = 0;
    for (const auto& line : Lines(r.out)) {
      if (line.find("続けますか？") != std::string::npos) ++questions;
      if (line.find(from + "/") == 0 && line.find(".jpg") != std::string::npos) ++jpeg;
    }
    EXPECT_EQ(questions, 3u) << r.out;
    EXPECT_EQ(jpeg, 1u) << r.out;  // one JPEG question: its No ended the JPEG walk
    EXPECT_NE(r.out.find(c.done), std::string::npos) << r.out;
  }
}

// Without a terminal nobody is asked: every failure is reported and the walk goes on.
TEST(CliMarks, WithoutATerminalEveryFailureIsReportedAndTheWalkGoesOn) {
  TempDir base;
  test::MakeDirs(base / "in");
  for (const char* name : {"a.jpg@", "b.jpg@", "c.jpg@"}) test::MakeDirs(base / "in/" + name);
  CliRun r = RunCli({"delete-marked", "--mark", "@", "--from", base / "in", "--types", "jpeg", "--yes"}, base.path());
  EXPECT_EQ(r.status, 1);
  for (const char* name : {"a.jpg@", "b.jpg@", "c.jpg@"}) EXPECT_NE(r.err.find(base / "in/" + name), std::string::npos);
  EXPECT_EQ(r.err.find("[y/n]"), std::string::npos);
}

// A card with clashes of every kind against a destination organised before: IMG_0001 is the
// photo already there, IMG_0002 a burst photo of the same second, IMG_0003 meets a folder under
// its date name (nothing to compare with), and IMG_0004 and IMG_0005 are one new photo twice.
class CliClashByContent : public ::testing::Test {
 protected:
  TempDir base;
  std::string from = base / "card";
  std::string to = base / "photos";
  const std::string photo = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
  const std::string burst = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8));
  const std::string third = test::PhotoWithDate("2011:05:01 10:00:00", test::SmallJpeg(8, 16));
  const std::string fresh = test::PhotoWithDate("2012:01:02 03:04:05", test::SmallJpeg(16, 8));

  void SetUp() override {
    test::MakeDirs(from);
    test::MakeDirs(to + "/2010年03月");
    test::MakeDirs(to + "/2011年05月/20110501_100000.jpg");
    WriteFile(to + "/2010年03月/20100312_061919.jpg", photo);
    WriteFile(from + "/IMG_0001.JPG", photo);
    WriteFile(from + "/IMG_0002.JPG", burst);
    WriteFile(from + "/IMG_0003.JPG", third);
    WriteFile(from + "/IMG_0004.JPG", fresh);
    WriteFile(from + "/IMG_0005.JPG", fresh);
  }
  std::vector<std::string> Args(std::vector<std::string> extra) const {
    std::vector<std::string> args{"organise", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg",
                                  "--basis", "exif", "--on-unreadable", "skip"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

// Identical clashes are skipped, the others (a folder under the name counts as different) go to
// Recheck; a dry run predicts it, comparing with what an earlier entry would have copied.
TEST_F(CliClashByContent, IdenticalAndDifferentTakeTheirOwnAnswers) {
  const std::vector<std::string> byContent = {"--on-clash", "identical=skip,different=recheck"};
  std::vector<std::string> dryArgs = Args(byContent);
  dryArgs.push_back("--dry-run");
  CliRun dry = RunCli(dryArgs, base.path());
  EXPECT_EQ(dry.status, 1) << dry.err;
  EXPECT_NE(dry.out.find("would copy 1, marked 5, clashes 4, unreadable 0, to side folders 2\n"), std::string::npos)
      << dry.out;

  CliRun r = RunCli(Args(byContent), base.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("copied 1, marked 5, clashes 4, unreadable 0, to side folders 2\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(ListTree(base / "Recheck"), (std::vector<std::string>{"20100312_061919.jpg", "20110501_100000.jpg"}));
  EXPECT_EQ(ReadFile(base / "Recheck/20100312_061919.jpg"), burst);
  EXPECT_EQ(ReadFile(base / "Recheck/20110501_100000.jpg"), third);
  EXPECT_EQ(ReadFile(to + "/2012年01月/20120102_030405.jpg"), fresh);
  EXPECT_EQ(ReadFile(to + "/2010年03月/20100312_061919.jpg"), photo);
}

TEST_F(CliClashByContent, AnswersByContentAreCheckedLikeTheOthers) {
  struct Case {
    const char* value;
    const char* err;
  } const kCases[] = {
      {"identical=skip,same=recheck", "--on-clash: identical=ANSWER,different=ANSWER"},
      {"identical=maybe,different=skip", "--on-clash identical: unknown answer \"maybe\""},
      {"identical=skip", "no terminal to ask on: give --on-clash"},  // the other is asked
      {"different=ask,identical=skip", "no terminal to ask on: give --on-clash"},
  };
  const auto before = ListTree(base.path());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    CliRun r = RunCli(Args({"--on-clash", c.value}), base.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(ListTree(base.path()), before);
  }
}

// Asked on a terminal, the clash tells what the window's prompt tells between its pictures.
TEST_F(CliClashByContent, TheQuestionOnATerminalTellsTheContent) {
  CliRun r = test::RunCliOnTerminal(Args({}), base.path(), "1\n1\n1\n1\n");
  EXPECT_EQ(r.status, 1) << r.out;
  for (const char* line : {"同じ内容のファイルです", "内容が異なります", "比較できません"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

// A card organised by orimo-cli one file at a time, every clash sent to Recheck: IMG_0001 is
// copied, IMG_0002 (a burst photo of the same second) goes to Recheck, IMG_0003 (another one)
// finds the Recheck name taken and is copied nowhere, IMG_0004 is IMG_0001 offered again. Then
// IMG_0005, whose capture date cannot be read, was marked by hand beside its ExifNG copy.
class CliMarkedCard : public ::testing::Test {
 protected:
  TempDir base;
  std::string from = base / "card";
  std::string to = base / "photos";
  const std::string photo = test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
  const std::string copy = to + "/2010年03月/20100312_061919.jpg";

  void SetUp() override {
    test::MakeDirs(from);
    test::MakeDirs(to);
    const std::pair<const char*, std::string> kFiles[] = {
        {"IMG_0001.JPG", photo},
        {"IMG_0002.JPG", test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8))},
        {"IMG_0003.JPG", test::PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 16))},
        {"IMG_0004.JPG", photo}};
    for (const auto& [name, content] : kFiles) {
      WriteFile(from + "/" + name, content);
      CliRun r = RunCli({"organise", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg", "--basis",
                         "exif", "--on-clash", "recheck", "--on-unreadable", "skip"},
                        base.path());
      ASSERT_LE(r.status, 1) << r.err;
    }
    WriteFile(from + "/IMG_0005.JPGx2", "no capture date");
    test::MakeDirs(base / "ExifNG");
    WriteFile(base / "ExifNG/1_IMG_0005.JPG", "no capture date");
    ASSERT_EQ(test::ListNames(from), (std::vector<std::string>{"IMG_0001.JPG@", "IMG_0002.JPGx2", "IMG_0003.JPGx2",
                                                               "IMG_0004.JPGx2", "IMG_0005.JPGx2"}));
  }
  std::vector<std::string> Verify() const {
    return {"verify", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg"};
  }
  static std::vector<std::string> Sorted(const std::string& out) {
    std::vector<std::string> lines = Lines(out);
    std::sort(lines.begin(), lines.end());
    return lines;
  }
};

TEST_F(CliMarkedCard, VerifyFindsThePhotoThatHasNoCopy) {
  CliRun r = RunCli(Verify(), base.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(Sorted(r.out), (std::vector<std::string>{
                               from + "/IMG_0001.JPG@\tdestination\t" + copy,
                               from + "/IMG_0002.JPGx2\trecheck\t" + base / "Recheck/20100312_061919.jpg",
                               from + "/IMG_0003.JPGx2\tnone",
                               from + "/IMG_0004.JPGx2\tdestination\t" + copy,
                               from + "/IMG_0005.JPGx2\texifng\t" + base / "ExifNG/1_IMG_0005.JPG",
                               "with an identical copy 4, without 1",
                           }));
}

// Without --even-unique the burst photo is kept and named; with it, it goes as before. The delete
// looks in the destination and in Recheck only: an "x2" file never has its copy in ExifNG from a
// run, and IMG_0005's copy there does not count.
TEST_F(CliMarkedCard, DeleteDuplicatesKeepsAFileWithoutACopyUnlessEvenUnique) {
  CliRun kept = RunCli({"delete-marked", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg",
                        "--mark", "x2", "--yes"},
                       base.path());
  EXPECT_EQ(kept.status, 1) << kept.err;
  const std::string kKept = ": no identical copy in the destination or Recheck (--even-unique deletes it)";
  EXPECT_EQ(Sorted(kept.out), (std::vector<std::string>{"kept " + from + "/IMG_0003.JPGx2" + kKept,
                                                        "kept " + from + "/IMG_0005.JPGx2" + kKept, "削除完了"}));
  EXPECT_EQ(test::ListNames(from), (std::vector<std::string>{"IMG_0001.JPG@", "IMG_0003.JPGx2", "IMG_0005.JPGx2"}));
  CliRun after = RunCli(Verify(), base.path());
  EXPECT_EQ(after.status, 1);
  EXPECT_NE(after.out.find(from + "/IMG_0003.JPGx2\tnone\n"), std::string::npos) << after.out;
  EXPECT_NE(after.out.find("with an identical copy 2, without 1\n"), std::string::npos) << after.out;

  CliRun even = RunCli({"delete-marked", "--base", base.path(), "--from", from, "--to", to, "--types", "jpeg",
                        "--mark", "x2", "--yes", "--even-unique"},
                       base.path());
  EXPECT_EQ(even.status, 0) << even.err;
  EXPECT_EQ(Lines(even.out), std::vector<std::string>{"削除完了"});
  EXPECT_EQ(test::ListNames(from), std::vector<std::string>{"IMG_0001.JPG@"});
  CliRun clean = RunCli(Verify(), base.path());
  EXPECT_EQ(clean.status, 0);

  CliRun organised = RunCli({"delete-marked", "--from", from, "--mark", "@", "--yes", "--even-unique"}, base.path());
  EXPECT_EQ(organised.status, 2);
  EXPECT_NE(organised.err.find("--even-unique: only with --mark x2"), std::string::npos);
}

TEST(CliVerify, FolderErrorsExitTwo) {
  TempDir base;
  test::MakeDirs(base / "card");
  test::MakeDirs(base / "photos");
  for (const auto& [from, to] : {std::pair{base / "missing", base / "photos"}, std::pair{base / "card", base / "missing"}}) {
    SCOPED_TRACE(from + " " + to);
    CliRun r = RunCli({"verify", "--from", from, "--to", to}, base.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ディレクトリ設定が正しくありません"), std::string::npos) << r.err;
  }
  CliRun empty = RunCli({"verify", "--from", base / "card", "--to", base / "photos"}, base.path());
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "with an identical copy 0, without 0\n");
}

}  // namespace
}  // namespace orimo
