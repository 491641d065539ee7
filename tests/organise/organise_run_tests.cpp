/*
 * Runs the organise command end to end in a temporary tree and checks what it leaves behind. Each
 * OrganiseRun test builds base, source and destination folders and hands a FakeHost to
 * OrganiseCommand, or to OrganizeFiles directly. It then compares the destination tree, the
 * renamed sources, the log lines, the host events and the progress history. Answers for the
 * duplicate and non-EXIF prompts are queued on the host before the run. Table tests call Reset for
 * every row so that no files or host state carry over. RecordingFiles wraps the real FileOps to
 * check that each source mark is issued only after a settle that covers the copies before it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "organise/organise_run.h"
#include "platform/cp932.h"
#include "platform/files.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/fake_host.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::FakeHost;
using test::ListNames;
using test::ListTree;
using test::MakeDirs;
using test::PathExists;
using test::PhotoWithDate;
using test::ReadFile;
using test::SetModificationTime;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

// The host event at the end of any run that passed the folder check, sent even when no type is
// enabled and after a walk ended by abort.
constexpr const char* kNotice = "notice:整理完了";
// Log line that closes a walk of one pattern at its normal end; an abort writes its own line
// instead, and no blank line follows.
constexpr const char* kEndLine = "整理終了　FindClose(hFind)";
// Logged after each CheckFile whose date was read.
constexpr const char* kRead = "正常終了　FileClose(FileHnd)";
// Logged after a CheckFile whose date could not be read, just before any non-EXIF decision line.
constexpr const char* kError = "エラー発生　FileClose(FileHnd)";

// The year is the first four bytes and the month the next two, taken as they are, so a short name
// just gives short fields: "20105" gives year "2010" and month "5", "201" gives year "201" and an
// empty month.
TEST(MonthFolderName, TakesWhatThereIs) {
  const struct {
    const char* dateName;
    const char* folder;
  } kCases[] = {
      {"20100312_061919", "2010年03月"}, {"", "年月"}, {"201", "201年月"}, {"2010", "2010年月"},
      {"20105", "2010年5月"}, {"        _      ", "    年  月"},
      // CP932 from the file becomes the file system's UTF-8, year and month each on their own.
      {"\x95\xBD\x90\xAC\x8F\x74", "平成年春月"}, {"\xB6\xD2\xD7\xB0\xDD\xB8", "ｶﾒﾗｰ年ﾝｸ月"},
      {"201\x95\xBD\x90", "201\uFFFD年ｽ\uFFFD月"},  // a character cut by each field
      {"\x80\xA0\xFD\xFF\x81/", "\uFFFD\uFFFD\uFFFD\uFFFD年\uFFFD_月"},  // no CP932; "/" still "_"
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dateName);
    EXPECT_EQ(MonthFolderName(c.dateName), c.folder);
  }
}

// A base folder (log, side folders), a source and a destination, and the window stand-in.
class OrganiseRun : public ::testing::Test {
 protected:
  // Replaced in Reset, so each table row works in a root of its own.
  std::unique_ptr<TempDir> rootDir;
  std::string root, base, src, dst;
  std::unique_ptr<FakeHost> host;

  void SetUp() override { Reset(); }
  // A fresh world, for tables whose rows each need one.
  void Reset() {
    // The host is dropped before the root is replaced, so no host is left holding the previous
    // row's folders.
    host.reset();
    rootDir = std::make_unique<TempDir>();
    root = rootDir->path();
    base = root + "/base";
    src = root + "/src";
    dst = root + "/dst";
    MakeDirs(base);
    MakeDirs(src);
    MakeDirs(dst);
    // The base folder is where Log.txt, Recheck and ExifNG appear in the tests below.
    host = std::make_unique<FakeHost>(base);
    host->folders[FolderPanel::OrganiseSource] = src;
    host->folders[FolderPanel::OrganiseDestination] = dst;
    host->options.types = {true, false, false, false, false, false};
    host->options.dateBasis = DateBasis::CaptureDate;
  }

  // Appending the name keeps two photos of the same moment byte-distinct, so a test can tell which
  // source a copy came from.
  void Photo(const std::string& name, const std::string& date, const std::string& folder = {}) {
    WriteFile((folder.empty() ? src : folder) + "/" + name, PhotoWithDate(date) + name);  // distinct bytes
  }
  // With DateBasis::FileDate the modification time is the date used; the content names the path so
  // every file differs.
  void FileDated(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
    WriteFile(path, "data of " + path);
    SetModificationTime(path, y, mo, d, h, mi, s);
  }
  void UseFileDates(FileTypeSet types) {
    host->options.dateBasis = DateBasis::FileDate;
    host->options.types = types;
  }
  // Keeps the prompt events in the order they were shown; each reads "KIND:SOURCE|...|EXT".
  std::vector<std::string> Prompts() const {
    std::vector<std::string> shown;
    for (const auto& e : host->events)
      if (e.rfind("duplicate:", 0) == 0 || e.rfind("nonexif:", 0) == 0) shown.push_back(e);
    return shown;
  }
  // The log with each "CheckFile: PATH" line as "CheckFile", since the listing order is the file
  // system's.
  Names LogShape() const {
    Names shape;
    // Only the prefix is tested, so any other log line is kept whole.
    for (const auto& m : host->LogMessages()) shape.push_back(m.rfind("CheckFile: ", 0) == 0 ? "CheckFile" : m);
    return shape;
  }
  // The log line opening the walk of one pattern; there are two spaces after the colon.
  std::string Folder(const std::string& pattern) const { return "整理対象フォルダ:  " + pattern; }
};

// The copy takes the capture date as its name, with a lower-case extension, inside the month
// folder. The source keeps its bytes and gains "@".
TEST_F(OrganiseRun, CopiesToTheDateNameAndMarksTheSource) {
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  std::string original = ReadFile(src + "/IMG_0001.JPG");

  (void)OrganiseCommand(*host);

  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
  EXPECT_EQ(ReadFile(dst + "/2010年03月/20100312_061919.jpg"), original);
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPG@"});
  EXPECT_EQ(ReadFile(src + "/IMG_0001.JPG@"), original);
  // The log ends with the walk's closing line and then an empty line.
  EXPECT_EQ(host->LogMessages(), (Names{Folder(src + "/*.jpg"), "CheckFile: " + src + "/IMG_0001.JPG", kRead, kEndLine, ""}));
  EXPECT_EQ(host->events, (Names{"busy:organise:on", kNotice, "busy:organise:off"}));
  // Set to the number of entries listed by the latest walk; one photo gives 1.
  EXPECT_EQ(host->progressMax, 1);
  // One push per attempted copy, a zero at the walk's normal end, and a final zero when the run
  // ends.
  EXPECT_EQ(host->progressHistory, (std::vector<int>{1, 0, 0}));
  // One ProcessMessages call per listed entry.
  EXPECT_EQ(host->processCalls, 1);
}

// Two photos of the same second map to one target name, so the second meets the duplicate prompt;
// skip leaves the first copy alone and marks the second "x2".
TEST_F(OrganiseRun, SameSecondPromptsAndSkipMarksTheSecond) {
  Photo("A.JPG", "2010:03:12 06:19:19");
  Photo("B.JPG", "2010:03:12 06:19:19");
  host->duplicateAnswers = {AnswerSkip};

  (void)OrganiseCommand(*host);

  Names names = ListNames(src);
  ASSERT_EQ(names.size(), 2u);
  // Whichever the listing yields first is copied; the other is put to the prompt.
  bool aFirst = names == Names{"A.JPG@", "B.JPGx2"};
  ASSERT_TRUE(aFirst || names == (Names{"A.JPGx2", "B.JPG@"})) << names[0] << " " << names[1];
  std::string first = aFirst ? "A.JPG" : "B.JPG", second = aFirst ? "B.JPG" : "A.JPG";
  std::string target = dst + "/2010年03月/20100312_061919.jpg";
  // The prompt carries the source, the target it clashed with, and the extension.
  EXPECT_EQ(Prompts(), Names{"duplicate:" + src + "/" + second + "|" + target + "|.jpg"});
  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
  EXPECT_EQ(ReadFile(target), ReadFile(src + "/" + first + "@"));
  // The skip answer adds its own line after the second read, and the walk still closes normally.
  EXPECT_EQ(LogShape(), (Names{Folder(src + "/*.jpg"), "CheckFile", kRead, "CheckFile", kRead, "コピー失敗：再試行", kEndLine, ""}));
  // Two attempts push 1 and 2 before the walk's zero and the run's zero.
  EXPECT_EQ(host->progressHistory, (std::vector<int>{1, 2, 0, 0}));
}

// Each answer meets a target already holding "old"; each row starts from a fresh world.
TEST_F(OrganiseRun, DuplicateAnswers) {
  struct Case {
    int answer;
    const char* logLine;  // nullptr: none
    bool marked;
    bool overwritten;
    bool toRecheck;
  } const kCases[] = {
      {AnswerAbort, "コピー失敗：中止　　FindClose(hFind)", false, false, false},
      {AnswerSkip, "コピー失敗：再試行", true, false, false},
      {AnswerContinueAlways, "コピー失敗：無視", true, false, false},
      {AnswerToSideFolder, "コピー失敗：再確認フォルダへ", true, false, true},
      {AnswerOverwriteOnce, "コピー失敗：上書き", true, true, false},
      {7, nullptr, true, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    Reset();
    std::string month = dst + "/2010年03月";
    MakeDirs(month);
    WriteFile(month + "/20100312_061919.jpg", "old");
    Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
    std::string photo = ReadFile(src + "/IMG_0001.JPG");
    host->duplicateAnswers = {c.answer};

    (void)OrganiseCommand(*host);

    Names log{Folder(src + "/*.jpg"), "CheckFile: " + src + "/IMG_0001.JPG", kRead};
    if (c.logLine) log.push_back(c.logLine);
    // Abort writes its own closing line, so neither the usual closing line nor the blank line
    // follows.
    if (c.answer != AnswerAbort) log.insert(log.end(), {kEndLine, ""});
    EXPECT_EQ(host->LogMessages(), log);
    // Only abort leaves the source unmarked.
    EXPECT_EQ(ListNames(src), Names{c.marked ? "IMG_0001.JPGx2" : "IMG_0001.JPG"});
    EXPECT_EQ(ReadFile(month + "/20100312_061919.jpg"), c.overwritten ? photo : "old");
    EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
    EXPECT_EQ(ReadFile(base + "/Recheck/20100312_061919.jpg"), c.toRecheck ? photo : "");
    // The position counts the attempt; only a normal end sets it back.
    EXPECT_EQ(host->progressHistory, (c.answer == AnswerAbort ? std::vector<int>{1, 0} : std::vector<int>{1, 0, 0}));
    EXPECT_EQ(host->events.back(), "busy:organise:off");
  }
}

// The side folder already holds the date name: the parked file keeps its bytes, and the source is
// marked "x2" all the same.
TEST_F(OrganiseRun, RecheckHoldingTheNameKeepsItsFileAndStillMarks) {
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  MakeDirs(dst + "/2010年03月");
  WriteFile(dst + "/2010年03月/20100312_061919.jpg", "taken");
  MakeDirs(base + "/Recheck");
  WriteFile(base + "/Recheck/20100312_061919.jpg", "parked earlier");
  host->duplicateAnswers = {AnswerToSideFolder};

  (void)OrganiseCommand(*host);

  EXPECT_EQ(ReadFile(base + "/Recheck/20100312_061919.jpg"), "parked earlier");
  EXPECT_EQ(ListNames(base + "/Recheck"), Names{"20100312_061919.jpg"});  // no temporary left
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPGx2"});
}

// Three JPEGs and two BMPs share one date. In the JPEG walk the second file is prompted and
// answered with continue-always, and the third is passed over without a prompt. The BMP walk
// prompts again and takes skip. That gives two "x2" JPEGs plus one "x2" BMP (3) and one "@" per
// type (2).
TEST_F(OrganiseRun, ContinueAlwaysHoldsForOneTypeOnly) {
  UseFileDates({true, true, false, false, false, false});
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.bmp", "e.bmp"}) FileDated(src + "/" + name, 2012, 7, 8, 9, 10, 12);
  host->duplicateAnswers = {AnswerContinueAlways, AnswerSkip};

  (void)OrganiseCommand(*host);

  EXPECT_EQ(Prompts().size(), 2u);  // one per type
  // With file dates the log carries no CheckFile or read lines, only walk and decision lines.
  EXPECT_EQ(host->LogMessages(), (Names{Folder(src + "/*.jpg"), "コピー失敗：無視", "コピー失敗：無視選択済み", kEndLine, "",
                                        Folder(src + "/*.bmp"), "コピー失敗：再試行", kEndLine, ""}));
  EXPECT_EQ(ListTree(dst), (Names{"2012年07月/20120708_091012.bmp", "2012年07月/20120708_091012.jpg"}));
  Names names = ListNames(src);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("x2"); }), 3);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with("@"); }), 2);
}

// Abort stops the JPEG walk at the first clash; the BMP walk still runs and copies.
TEST_F(OrganiseRun, AbortEndsOnlyThatType) {
  UseFileDates({true, true, false, false, false, false});
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) FileDated(src + "/" + name, 2012, 7, 8, 9, 10, 12);
  FileDated(src + "/d.bmp", 2013, 1, 2, 3, 4, 6);
  host->duplicateAnswers = {AnswerAbort};

  (void)OrganiseCommand(*host);

  // The aborted walk has no closing or blank line, and the next walk's opening line follows
  // straight on.
  EXPECT_EQ(host->LogMessages(), (Names{Folder(src + "/*.jpg"), "コピー失敗：中止　　FindClose(hFind)",
                                        Folder(src + "/*.bmp"), kEndLine, ""}));
  EXPECT_EQ(ListTree(dst), (Names{"2012年07月/20120708_091012.jpg", "2013年01月/20130102_030406.bmp"}));
  Names names = ListNames(src);
  // One JPEG copied and marked, one aborted on, one never reached; the BMP still organised.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.ends_with(".jpg"); }), 2);
  EXPECT_TRUE(PathExists(src + "/d.bmp@"));
  EXPECT_EQ(host->events.back(), "busy:organise:off");
  // The notice still comes just before busy is cleared.
  EXPECT_EQ(host->events[host->events.size() - 2], kNotice);
}

// A byte order mark of "XX" makes the date read fail at stage 2; every answer leaves the source
// unmarked and the destination empty.
TEST_F(OrganiseRun, NonExifAnswers) {
  struct Case {
    int answer;
    const char* logLine;
    bool toExifNG;
  } const kCases[] = {
      {AnswerAbort, "中止　FindClose(hFind)", false},
      {AnswerSkip, "継続（コピーしない）", false},
      {AnswerContinueAlways, "無視", false},
      {AnswerToSideFolder, "再確認", true},
      {AnswerOverwriteOnce, nullptr, false},  // not an answer of this prompt: nothing
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    Reset();
    test::ExifFixture noMark;
    noMark.byteOrderMark = "XX";
    WriteFile(src + "/IMG_0002.JPG", test::BuildExifJpeg(noMark));
    host->nonExifAnswers = {c.answer};

    (void)OrganiseCommand(*host);

    EXPECT_EQ(Prompts(), Names{"nonexif:" + src + "/IMG_0002.JPG|2|.jpg"});
    // The prompt showed stage 2, yet the field reads 0 once the run is over.
    EXPECT_EQ(host->fields.ExifFailStage, 0);
    Names log{Folder(src + "/*.jpg"), "CheckFile: " + src + "/IMG_0002.JPG", kError};
    if (c.logLine) log.push_back(c.logLine);
    if (c.answer != AnswerAbort) log.insert(log.end(), {kEndLine, ""});
    EXPECT_EQ(host->LogMessages(), log);
    EXPECT_EQ(ListNames(src), Names{"IMG_0002.JPG"});  // never marked
    EXPECT_EQ(ListTree(dst), Names{});
    // The side-folder copy is named by the failing stage, an underscore and the source name.
    EXPECT_EQ(ListTree(base + "/ExifNG"), c.toExifNG ? Names{"2_IMG_0002.JPG"} : Names{});
    if (c.toExifNG) {
      EXPECT_EQ(ReadFile(base + "/ExifNG/2_IMG_0002.JPG"), ReadFile(src + "/IMG_0002.JPG"));
    }
    // An unreadable date never moves the position.
    EXPECT_EQ(host->progressHistory, (c.answer == AnswerAbort ? std::vector<int>{0} : std::vector<int>{0, 0}));
  }
}

// A date offset of 0 fails at stage 0, and the "0_" prefix is still written.
TEST_F(OrganiseRun, StageZeroGoesToTheSideFolderAsZero) {
  test::ExifFixture zeroOffset;
  zeroOffset.dateOffset = 0;
  WriteFile(src + "/IMG_0003.JPG", test::BuildExifJpeg(zeroOffset));
  host->nonExifAnswers = {AnswerToSideFolder};
  (void)OrganiseCommand(*host);
  EXPECT_EQ(Prompts(), Names{"nonexif:" + src + "/IMG_0003.JPG|0|.jpg"});
  EXPECT_EQ(ListTree(base + "/ExifNG"), Names{"0_IMG_0003.JPG"});
  EXPECT_EQ(ListNames(src), Names{"IMG_0003.JPG"});
}

// A plain file where the month folder belongs makes the copy fail like a taken name: the duplicate
// prompt is shown with the target inside that path. With no answer queued, the source ends marked
// "x2" and the file is left in place.
TEST_F(OrganiseRun, MonthFolderThatCannotBeMadeIsACopyFailure) {
  WriteFile(dst + "/2010年03月", "a file where the month folder should be");
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(Prompts(), Names{"duplicate:" + src + "/IMG_0001.JPG|" + dst + "/2010年03月/20100312_061919.jpg|.jpg"});
  EXPECT_EQ(ListTree(dst), Names{"2010年03月"});
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPGx2"});
  EXPECT_EQ(host->progressHistory, (std::vector<int>{1, 0, 0}));
}

// Only the first file without EXIF data is prompted; after continue-always, later ones log the
// already-chosen line without kError. The listing order is the file system's, so the test checks
// counts and relative positions only.
TEST_F(OrganiseRun, ExifIgnoreAlwaysThenNoPrompt) {
  WriteFile(src + "/a.jpg", "no exif");
  WriteFile(src + "/b.jpg", "none either");
  Photo("c.jpg", "2010:03:12 06:19:19");
  host->nonExifAnswers = {AnswerContinueAlways};

  (void)OrganiseCommand(*host);

  EXPECT_EQ(Prompts().size(), 1u);
  Names shape = LogShape();
  auto at = [&](const char* line) { return std::find(shape.begin(), shape.end(), line) - shape.begin(); };
  EXPECT_EQ(std::count(shape.begin(), shape.end(), kError), 1);
  EXPECT_EQ(std::count(shape.begin(), shape.end(), "無視"), 1);
  EXPECT_EQ(std::count(shape.begin(), shape.end(), "無視選択済み　FileClose(FileHnd)"), 1);
  // The decision line comes straight after the error it answers.
  EXPECT_EQ(at("無視"), at(kError) + 1);
  EXPECT_LT(at("無視"), at("無視選択済み　FileClose(FileHnd)"));
  EXPECT_EQ(std::count(shape.begin(), shape.end(), "CheckFile"), 3);
  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
  EXPECT_EQ(ListNames(src), (Names{"a.jpg", "b.jpg", "c.jpg@"}));
}

// File times are taken to even seconds: 07:08:09 names the copy 070808, and 23:59:58 stays. The
// upper-case CLIP.MOV is walked as "*.mov". A dangling link and a folder matching the pattern are
// passed over without a prompt.
TEST_F(OrganiseRun, FileDatesHaveEvenSecondsAndUnreadableFilesArePassedOver) {
  UseFileDates({false, false, true, false, false, true});
  FileDated(src + "/CLIP.MOV", 2011, 5, 6, 7, 8, 9);
  FileDated(src + "/MOV_0001.3g2", 2011, 5, 6, 23, 59, 58);
  // A link to a name that does not exist, so it cannot be read as a file.
  ASSERT_EQ(::symlink((src + "/gone").c_str(), (src + "/dangling.mov").c_str()), 0);
  MakeDirs(src + "/folder.mov");

  (void)OrganiseCommand(*host);

  EXPECT_EQ(ListTree(dst), (Names{"2011年05月/20110506_070808.mov", "2011年05月/20110506_235958.3g2"}));
  EXPECT_EQ(Prompts(), Names{});
  EXPECT_EQ(host->LogMessages(), (Names{Folder(src + "/*.mov"), kEndLine, "", Folder(src + "/*.3g2"), kEndLine, ""}));
  EXPECT_EQ(host->progressMax, 1);
  // The MOV walk counted three entries but attempted one copy.
  EXPECT_EQ(host->progressHistory, (std::vector<int>{1, 0, 1, 0, 0}));
  EXPECT_TRUE(PathExists(src + "/dangling.mov"));
  EXPECT_TRUE(PathExists(src + "/CLIP.MOV@"));
}

// A folder named like a photo fails the capture-date read at stage 1, but under file dates it is
// passed over.
TEST_F(OrganiseRun, FolderNamedLikeAPhoto) {
  MakeDirs(src + "/x.jpg");
  (void)OrganiseCommand(*host);  // capture date: the reader cannot open it as a file
  EXPECT_EQ(Prompts(), Names{"nonexif:" + src + "/x.jpg|1|.jpg"});

  // Cleared so that Prompts sees only the second run.
  host->events.clear();
  host->options.dateBasis = DateBasis::FileDate;
  (void)OrganiseCommand(*host);  // file date: passed over
  EXPECT_EQ(Prompts(), Names{});
  EXPECT_EQ(ListTree(dst), Names{});
  EXPECT_EQ(ListTree(base + "/ExifNG"), Names{});
}

// With no type enabled the run only sends the notice: no log file is written and no source is
// renamed.
TEST_F(OrganiseRun, NoTypeEnabledOnlyNotices) {
  host->options.types = {};
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(host->events, (Names{"busy:organise:on", kNotice, "busy:organise:off"}));
  EXPECT_FALSE(PathExists(base + "/Log.txt"));
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPG"});
}

// With no entry matching, no walk opens a log line or changes the progress.
TEST_F(OrganiseRun, NothingMatchingIsSilent) {
  WriteFile(src + "/notes.txt", "x");
  (void)OrganiseCommand(*host);
  EXPECT_FALSE(PathExists(base + "/Log.txt"));
  EXPECT_EQ(host->progressHistory, std::vector<int>{0});
  // 100 is the host's own value, which the run never sets here.
  EXPECT_EQ(host->progressMax, 100);  // untouched
}

// A missing or non-folder source or destination, or the "***" caption text, is refused with a
// settings notice and nothing else.
TEST_F(OrganiseRun, MissingFoldersAreRefused) {
  const struct {
    const char* what;
    std::string source, destination;
  } kCases[] = {
      {"no source", root + "/missing", dst},
      {"no destination", src, root + "/missing"},
      {"design-time caption", "***", dst},
      {"a file as source", root + "/file", dst},
  };
  WriteFile(root + "/file", "x");
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    host->events.clear();
    host->folders[FolderPanel::OrganiseSource] = c.source;
    host->folders[FolderPanel::OrganiseDestination] = c.destination;
    (void)OrganiseCommand(*host);
    EXPECT_EQ(host->events, (Names{"busy:organise:on", "notice:ディレクトリ設定が正しくありません", "busy:organise:off"}));
  }
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPG"});
  EXPECT_FALSE(PathExists(base + "/Log.txt"));
}

TEST_F(OrganiseRun, FolderTextsChangedDuringTheRunHoldFromTheNextEntry) {
  // Entry 2's ProcessMessages sees a drop on both panels: its source path and month folder come
  // from the new texts, while the listing stays in the old folder; the BMP walk lists the new one.
  UseFileDates({true, true, false, false, false, false});
  std::string src2 = root + "/src2", dst2 = root + "/dst2";
  MakeDirs(src2);
  MakeDirs(dst2);
  FileDated(src + "/a.jpg", 2010, 1, 1, 10, 0, 0);
  FileDated(src + "/b.jpg", 2010, 2, 1, 10, 0, 0);
  FileDated(src + "/old.bmp", 2010, 3, 1, 10, 0, 0);
  FileDated(src2 + "/a.jpg", 2011, 1, 1, 10, 0, 0);
  FileDated(src2 + "/b.jpg", 2011, 2, 1, 10, 0, 0);
  FileDated(src2 + "/new.bmp", 2011, 3, 1, 10, 0, 0);
  // Fires on the second entry of the run, before that entry is handled.
  host->onProcessMessages = [&](int call) {
    if (call != 2) return;
    host->folders[FolderPanel::OrganiseSource] = src2;
    host->folders[FolderPanel::OrganiseDestination] = dst2;
  };

  (void)OrganiseCommand(*host);

  // Whichever JPEG is listed first is copied from the old folders; the other is taken from the new
  // ones.
  bool aFirst = PathExists(src + "/a.jpg@");
  EXPECT_EQ(ListNames(src), (aFirst ? Names{"a.jpg@", "b.jpg", "old.bmp"} : Names{"a.jpg", "b.jpg@", "old.bmp"}));
  EXPECT_EQ(ListNames(src2), (aFirst ? Names{"a.jpg", "b.jpg@", "new.bmp@"} : Names{"a.jpg@", "b.jpg", "new.bmp@"}));
  EXPECT_EQ(ListTree(dst), Names{aFirst ? "2010年01月/20100101_100000.jpg" : "2010年02月/20100201_100000.jpg"});
  EXPECT_EQ(ListTree(dst2), (Names{aFirst ? "2011年02月/20110201_100000.jpg" : "2011年01月/20110101_100000.jpg",
                                   "2011年03月/20110301_100000.bmp"}));
  Names log = host->LogMessages();
  // Two walks of three lines each, as the file-date log has no per-entry lines.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[0], Folder(src + "/*.jpg"));
  EXPECT_EQ(log[3], Folder(src2 + "/*.bmp"));
}

// Neither a file already named with "@" nor one already named with "x2" is ever replaced.
TEST_F(OrganiseRun, MarkedNamesAreNeverReplaced) {
  UseFileDates({true, false, false, false, false, false});
  FileDated(src + "/a.jpg", 2010, 1, 1, 10, 0, 0);
  WriteFile(src + "/a.jpg@", "an older file with the marked name");
  FileDated(src + "/b.jpg", 2010, 1, 1, 10, 0, 0);
  WriteFile(src + "/b.jpgx2", "an older duplicate");
  MakeDirs(dst + "/2010年01月");
  WriteFile(dst + "/2010年01月/20100101_100000.jpg", "taken");

  (void)OrganiseCommand(*host);  // a.jpg: copy fails, x2 free → a.jpgx2; b.jpg: x2 taken → keeps its name

  EXPECT_EQ(ListNames(src), (Names{"a.jpg@", "a.jpgx2", "b.jpg", "b.jpgx2"}));
  EXPECT_EQ(ReadFile(src + "/a.jpg@"), "an older file with the marked name");
  EXPECT_EQ(ReadFile(src + "/b.jpgx2"), "an older duplicate");
  // b.jpg kept its own name and bytes because its "x2" name was taken.
  EXPECT_EQ(ReadFile(src + "/b.jpg"), "data of " + src + "/b.jpg");

  // A successful copy whose "@" name is taken: the source keeps its name too.
  Reset();
  Photo("c.jpg", "2010:03:12 06:19:19");
  WriteFile(src + "/c.jpg@", "older");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListNames(src), (Names{"c.jpg", "c.jpg@"}));
  EXPECT_EQ(ReadFile(src + "/c.jpg@"), "older");
  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
}

// With both marks off, the copy and the skipped duplicate leave the source names as they were.
TEST_F(OrganiseRun, MarksOffLeaveSourcesAlone) {
  host->options.markOrganised = false;
  host->options.markDuplicates = false;
  Photo("a.jpg", "2010:03:12 06:19:19");
  Photo("b.jpg", "2010:03:12 06:19:19");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListNames(src), (Names{"a.jpg", "b.jpg"}));
  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
}

// OrganizeFiles is called directly with a pattern that also lists marked names; CurrentExt gives
// the walk an extension as a run would.
TEST_F(OrganiseRun, MarkedEntriesArePassedOver) {
  WriteFile(src + "/IMG_0001.JPG@", "x");
  WriteFile(src + "/IMG_0002.JPGx2", "x");
  host->fields.CurrentExt = ".jpg";
  OrganizeFiles(*host, src + "/*");  // a listing that yields marked names
  EXPECT_EQ(host->LogMessages(), (Names{Folder(src + "/*"), kEndLine, ""}));
  // Marked entries are counted and handled one per entry, but no copy is attempted.
  EXPECT_EQ(host->progressMax, 2);
  EXPECT_EQ(host->progressHistory, std::vector<int>{0});
  EXPECT_EQ(host->processCalls, 2);
  EXPECT_EQ(ListTree(dst), Names{});
}

// The month folders are made inside the source folder, and no photo prompts against them.
TEST_F(OrganiseRun, SourceAndDestinationTheSame) {
  host->folders[FolderPanel::OrganiseDestination] = src;
  Photo("a.jpg", "2010:03:12 06:19:19");
  Photo("b.jpg", "2011:04:01 00:00:00");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListTree(src), (Names{"2010年03月/20100312_061919.jpg", "2011年04月/20110401_000000.jpg", "a.jpg@", "b.jpg@"}));
  EXPECT_EQ(Prompts(), Names{});
}

// Source names need not be UTF-8; both files are copied and marked, and the destination folder may
// have a non-ASCII name.
TEST_F(OrganiseRun, JapaneseAndNonUtf8Names) {
  std::string sjis = "\x8E\xCA\x90\x5E.jpg";  // 写真 in Shift-JIS bytes: not UTF-8
  Photo("写真①.JPG", "2010:03:12 06:19:19");
  Photo(sjis, "2010:03:12 06:19:20");
  std::string dst2 = root + "/出力先";
  MakeDirs(dst2);
  host->folders[FolderPanel::OrganiseDestination] = dst2;

  (void)OrganiseCommand(*host);

  EXPECT_EQ(ListTree(dst2), (Names{"2010年03月/20100312_061919.jpg", "2010年03月/20100312_061920.jpg"}));
  EXPECT_EQ(ListNames(src), (Names{sjis + "@", "写真①.JPG@"}));
  Names log = host->LogMessages();
  EXPECT_NE(std::find(log.begin(), log.end(), "CheckFile: " + src + "/写真①.JPG"), log.end());
}

// A link is read and copied through to the file it names, and only the link is renamed.
TEST_F(OrganiseRun, LinkIsOrganisedLikeTheFileItNames) {
  std::string outside = root + "/elsewhere.jpg";
  WriteFile(outside, PhotoWithDate("2010:03:12 06:19:19"));
  ASSERT_EQ(::symlink(outside.c_str(), (src + "/link.jpg").c_str()), 0);
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ReadFile(dst + "/2010年03月/20100312_061919.jpg"), ReadFile(outside));
  EXPECT_EQ(ListNames(src), Names{"link.jpg@"});  // the link is marked, the file it names is untouched
  EXPECT_EQ(ListNames(root), (Names{"base", "dst", "elsewhere.jpg", "src"}));
}

// Slashes become underscores: year "..__", month "..", day "__", then "_" and six dots, so the
// copy is "..__..___......" plus ".jpg", inside "..__年..月".
TEST_F(OrganiseRun, DateNameNeverLeavesTheDestination) {
  // Year "..//", month "..", day "//": taken as it is, the month folder would be dst/..//年..月.
  Photo("evil.jpg", "..//:..:// ..:..:..");
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListNames(root), (Names{"base", "dst", "src"}));
  EXPECT_EQ(ListTree(dst), Names{"..__年..月/..__..___.......jpg"});
}

// The date text holds whatever the file holds, CP932 text for the reader; the folder and file
// names built from it are the file system's UTF-8, so that they list back as the same text.
// Bytes that are no CP932 give U+FFFD each, the same names every time (the second photo of the
// same moment clashes with the first); the recheck copy takes the same name.
TEST_F(OrganiseRun, Cp932DateNamesBecomeNamesThatReadBackAsTheSameText) {
  const std::string bad = "\uFFFD";
  struct Case {
    const char* what;
    std::string date;        // the 19 bytes of the date text
    std::string folder;      // the month folder as listed back
    std::string name;        // the copy's name without its extension, as listed back
    std::string readsBack;   // the name in CP932, when the date holds nothing but CP932
  } const kCases[] = {
      {"kanji", "\x95\xBD\x90\xAC:\x8F\x74:\x89\xC4 12:34:56", "平成年春月", "平成春夏_123456",
       "\x95\xBD\x90\xAC\x8F\x74\x89\xC4_123456"},
      {"half-width kana", "\xB6\xD2\xD7\xB0:\xDD\xB8:\xDE\xDF 01:02:03", "ｶﾒﾗｰ年ﾝｸ月", "ｶﾒﾗｰﾝｸﾞﾟ_010203",
       "\xB6\xD2\xD7\xB0\xDD\xB8\xDE\xDF_010203"},
      // The file name is the date name read whole: the character across year and month stands.
      {"a character across two fields", "201\x95:\xBD\x90:01 00:00:00", "201" + bad + "年ｽ" + bad + "月",
       "201平" + bad + "01_000000", ""},
      {"bytes that are no CP932", "\x80\xA0\xFD\xFF:\x81/:01 00:00:00", bad + bad + bad + bad + "年" + bad + "_月",
       bad + bad + bad + bad + bad + "_01_000000", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Reset();
    Photo("a.jpg", c.date);
    Photo("b.jpg", c.date);
    // The second photo of the same date clashes with the first, and its copy goes to Recheck under
    // the same name.
    host->duplicateAnswers = {AnswerToSideFolder};
    (void)OrganiseCommand(*host);
    const std::string file = c.name + ".jpg";
    EXPECT_EQ(ListTree(dst), Names{c.folder + "/" + file});
    EXPECT_EQ(ListNames(base + "/Recheck"), Names{file});
    const Names prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    // The prompt's target is the UTF-8 name as it lists back.
    EXPECT_NE(prompts[0].find("|" + dst + "/" + c.folder + "/" + file + "|"), std::string::npos) << prompts[0];
    if (!c.readsBack.empty()) {
      // Converting the listed name back to CP932 gives the bytes the date held.
      EXPECT_EQ(ToCp932(c.name), c.readsBack);
    }
  }
}

// A throw from ProcessMessages still leaves the host not busy, with the off event last.
TEST_F(OrganiseRun, BusyStateIsLeftWhenARunThrows) {
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  host->onProcessMessages = [](int) { throw std::runtime_error("platform error"); };
  EXPECT_THROW(OrganiseCommand(*host), std::runtime_error);
  EXPECT_FALSE(host->busy);
  EXPECT_EQ(host->events.back(), "busy:organise:off");
}


// A read-only copy in the destination is not replaced by "overwrite once"; the failure is not
// reported, and the source is marked as after any overwrite.
TEST_F(OrganiseRun, OverwriteOnceLeavesAReadOnlyTargetAlone) {
  MakeDirs(dst + "/2010年03月");
  WriteFile(dst + "/2010年03月/20100312_061919.jpg", "read-only copy");
  ::chmod((dst + "/2010年03月/20100312_061919.jpg").c_str(), 0444);
  Photo("IMG_0001.JPG", "2010:03:12 06:19:19");
  host->duplicateAnswers = {AnswerOverwriteOnce};
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ReadFile(dst + "/2010年03月/20100312_061919.jpg"), "read-only copy");
  EXPECT_EQ(ListTree(dst), Names{"2010年03月/20100312_061919.jpg"});
  // The source is marked "x2" as after any overwrite.
  EXPECT_EQ(ListNames(src), Names{"IMG_0001.JPGx2"});
}

// The real file operations, recorded in the order the run asks for them; a batch of marks is
// due every `batch` copies when set.
class RecordingFiles : public FileOps {
 public:
  std::vector<std::string> calls;
  int batch = 0;

  // Every CopyNew attempt is recorded, failed ones included, and counted toward the next batch.
  bool CopyNew(const SourceFile& from, const std::string& to) override {
    calls.push_back("copy");
    ++sinceSettle_;
    return FileOps::CopyNew(from, to);
  }
  // Overwrites are recorded but not counted toward a batch.
  bool CopyReplacing(const SourceFile& from, const std::string& to) override {
    calls.push_back("overwrite");
    return FileOps::CopyReplacing(from, to);
  }
  bool RenameNoReplace(const std::string& from, const std::string& to) override {
    // Only the last path component is recorded, so the expectations do not depend on the temporary
    // root.
    calls.push_back("mark " + to.substr(to.rfind('/') + 1));
    return FileOps::RenameNoReplace(from, to);
  }
  bool Settle() override {
    calls.push_back("settle");
    sinceSettle_ = 0;
    return FileOps::Settle();
  }
  // Never due unless batch is set; with batch 64, due once 64 CopyNew calls have been made since
  // the last settle.
  bool SettleDue() const override { return batch > 0 && sinceSettle_ >= batch; }
  // Starts a flush that the run lets go on while it keeps copying; FinishSettle closes it before
  // that batch's marks.
  void BeginSettle() override {
    calls.push_back("begin");
    sinceSettle_ = 0;
    FileOps::BeginSettle();
  }
  bool FinishSettle() override {
    calls.push_back("finish");
    return FileOps::FinishSettle();
  }

 private:
  int sinceSettle_ = 0;
};

// A mark tells the bulk delete that a copy exists: every mark waits for the copies before it to
// be on the medium. Marks are set a batch at a time, and before every prompt.
TEST_F(OrganiseRun, EveryMarkWaitsForTheCopiesBeforeIt) {
  Photo("A.JPG", "2010:03:12 06:19:19");
  Photo("B.JPG", "2010:03:12 06:19:19");
  Photo("C.JPG", "2010:03:12 06:19:19");
  RecordingFiles files;
  host->files = &files;
  host->duplicateAnswers = {AnswerToSideFolder, AnswerOverwriteOnce};
  // The expectations rely on the run meeting the files in this listing's order.
  const Names order = *ListMatching(src + "/*.jpg");
  ASSERT_EQ(order.size(), 3u);
  (void)OrganiseCommand(*host);
  EXPECT_EQ(files.calls, (Names{"copy", "copy", "settle", "mark " + order[0] + "@",      // before the prompt
                                "copy", "copy", "settle", "mark " + order[1] + "x2",   // to Recheck
                                "overwrite", "settle", "mark " + order[2] + "x2"}));   // at the end
}

// Seventy photos with seconds of their own: i / 60 gives the minute and i % 60 the second, so
// photo 65 is dated 06:01:05.
TEST_F(OrganiseRun, MarksFollowTheirCopiesInBatches) {
  for (int i = 0; i < 70; ++i) {
    char name[32], date[32];
    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
    std::snprintf(date, sizeof date, "2010:03:12 06:%02d:%02d", i / 60, i % 60);
    Photo(name, date);
  }
  RecordingFiles files;
  files.batch = 64;
  host->files = &files;
  (void)OrganiseCommand(*host);
  // Each entry holds a call kind and the length of its run, such as "copy 64".
  Names shape;  // runs of the same call, counted
  for (const std::string& call : files.calls) {
    std::string kind = call.substr(0, call.find(' '));
    // A new entry starts whenever the kind changes.
    if (shape.empty() || shape.back().rfind(kind + " ", 0) != 0) shape.push_back(kind + " 0");
    std::string& last = shape.back();
    last = kind + " " + std::to_string(std::stoi(last.substr(kind.size() + 1)) + 1);
  }
  // The first batch's flush runs while the rest is copied; its marks follow its end.
  EXPECT_EQ(shape, (Names{"copy 64", "begin 1", "copy 6", "finish 1", "mark 64", "settle 1", "mark 6"}));
  EXPECT_EQ(ListNames(src).size(), 70u);
  for (const std::string& name : ListNames(src)) EXPECT_EQ(name.back(), '@') << name;
}

}  // namespace
}  // namespace orimo
