/*
 * Exercises the platform layer against real files, each test in a fresh temporary folder: CP932
 * length and conversion, suffix listing, folder and time queries, copies, renames and deletes that
 * never replace unless asked, read-only handling, byte comparison under a stop token, settings
 * rewrites through links, the INI profile reader and writer, and a lock held across processes.
 * Most tests write files with the test helpers, call one platform function, then check both the
 * content and the folder listing. The listing check shows that a failed or finished operation
 * leaves no stray temporary file. Cases that fork or act as another user assert only when that was
 * possible.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/cp932.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/instance_lock.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ListNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Lengths are CP932 byte counts of UTF-8 input. ASCII and half-width katakana count 1 and kanji
// count 2, so "/home/写真/2010年" is 6 + 4 + 5 + 2 = 17. A character with no CP932 form counts 2 and
// an invalid byte counts 1.
TEST(Cp932, LengthCountsDoubleByteCharacters) {
  struct Case {
    const char* text;
    std::size_t bytes;
  } const kCases[] = {
      {"", 0},
      {"abc", 3},
      {"写真", 4},
      {"ｱｲｳ", 3},                 // half-width katakana are single bytes
      {"/home/写真/2010年", 17},
      {"\xF0\x9F\x98\x80", 2},    // an emoji has no CP932 form: counted as one double-byte
      {"\xFF", 1},                // a stray byte
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Cp932Length(c.text), c.bytes);
  }
}

// Strict conversion succeeds only when every character maps: an emoji or an invalid byte gives no
// value. The Lossy form puts '?' for each unmappable character instead. FromCp932 replaces a stray
// byte rather than failing, and keeps the 'a' and 'b' around it.
TEST(Cp932, RoundTripAndUnrepresentable) {
  auto cp = ToCp932("整理完了");
  ASSERT_TRUE(cp);
  EXPECT_EQ(*cp, "\x90\xae\x97\x9d\x8a\xae\x97\xb9");
  EXPECT_EQ(FromCp932(*cp), "整理完了");
  EXPECT_FALSE(ToCp932("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(ToCp932("bad\xFF"));
  EXPECT_EQ(ToCp932Lossy("a\xF0\x9F\x98\x80" "b"), "a?b");
  EXPECT_EQ(FromCp932("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Listing, MatchesSuffixWithoutCaseTopLevelOnly) {
  TempDir dir;
  for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.jpg@", "e.jpgx2", "f.jpeg", "g.bmp"})
    WriteFile(dir / name, "x");
  test::MakeDirs(dir / "folder.jpg/inner.jpg");
  auto jpg = ListMatching(dir.path() + "/*.jpg");
  ASSERT_TRUE(jpg);
  // Listing order is not fixed, so the names are sorted first; in byte order the uppercase B sorts
  // before the lowercase names.
  std::sort(jpg->begin(), jpg->end());
  EXPECT_EQ(*jpg, (std::vector<std::string>{"B.JPG", "a.jpg", "c.Jpg", "folder.jpg"}));
  // *.JPG@ matches only the marked name, which comes back spelled as it is on disk.
  auto marked = ListMatching(dir.path() + "/*.JPG@");
  ASSERT_TRUE(marked);
  EXPECT_EQ(*marked, std::vector<std::string>{"d.jpg@"});
  // A folder that does not exist gives no list at all, not an empty one.
  EXPECT_FALSE(ListMatching(dir.path() + "/missing/*.jpg"));
}

TEST(Files, DirectoryTest) {
  TempDir dir;
  WriteFile(dir / "file", "x");
  EXPECT_TRUE(IsDirectory(dir.path()));
  EXPECT_TRUE(IsDirectory(dir.path() + "/"));
  EXPECT_FALSE(IsDirectory(dir / "file"));
  EXPECT_FALSE(IsDirectory(dir / "missing"));
  EXPECT_FALSE(IsDirectory(""));
  EXPECT_FALSE(IsDirectory("***"));
}

// Seconds come back rounded down to even: the file is stamped 06:19:19 and reads 06:19:18. Folders
// and missing paths give no time.
TEST(Files, ModificationTimeHasEvenSecondsAndRefusesFolders) {
  TempDir dir;
  WriteFile(dir / "a", "x");
  test::SetModificationTime(dir / "a", 2010, 3, 12, 6, 19, 19);
  auto t = ModificationTime(dir / "a");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2010);
  EXPECT_EQ(t->month, 3);
  EXPECT_EQ(t->day, 12);
  EXPECT_EQ(t->hour, 6);
  EXPECT_EQ(t->minute, 19);
  EXPECT_EQ(t->second, 18);
  EXPECT_FALSE(ModificationTime(dir.path()));
  EXPECT_FALSE(ModificationTime(dir / "missing"));
}

TEST(Files, CopyNewNeverReplacesAndKeepsTimeAndMode) {
  TempDir dir;
  WriteFile(dir / "src", "new content");
  ::chmod((dir / "src").c_str(), 0640);
  test::SetModificationTime(dir / "src", 2011, 1, 2, 3, 4, 6);
  WriteFile(dir / "taken", "old");

  // An existing target is neither replaced nor touched: CopyNew fails and "old" stays.
  EXPECT_FALSE(CopyNew(dir / "src", dir / "taken"));
  EXPECT_EQ(ReadFile(dir / "taken"), "old");

  ASSERT_TRUE(CopyNew(dir / "src", dir / "copy"));
  EXPECT_EQ(ReadFile(dir / "copy"), "new content");
  struct stat a {}, b {};
  ::stat((dir / "src").c_str(), &a);
  ::stat((dir / "copy").c_str(), &b);
  // Only whole seconds of the modification time are compared, and the permission bits 0640 must
  // carry over to the copy.
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
  EXPECT_EQ(b.st_mode & 07777, 0640u);
  // Nothing but the two sources and the copy: no temporary file left.
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"copy", "src", "taken"}));
}

// Every failure here must leave the folder as it was, which the final listing checks: no partial
// a, b, c or d and no temporary file.
TEST(Files, FailedCopiesLeaveNothing) {
  TempDir dir;
  test::MakeDirs(dir / "sub");
  // A folder is not a file to copy, a missing source neither; a missing target folder fails.
  EXPECT_FALSE(CopyNew(dir / "sub", dir / "a"));
  EXPECT_FALSE(CopyNew(dir / "missing", dir / "b"));
  WriteFile(dir / "src", "x");
  EXPECT_FALSE(CopyNew(dir / "src", dir / "nofolder/c"));
  // CopyReplacing from a missing source fails without emptying the existing target.
  EXPECT_FALSE(CopyReplacing(dir / "missing", dir / "src"));
  EXPECT_EQ(ReadFile(dir / "src"), "x");
  // A pipe named like a photo neither blocks nor copies.
  ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  EXPECT_FALSE(CopyNew(dir / "pipe.jpg", dir / "d"));
  EXPECT_FALSE(ModificationTime(dir / "pipe.jpg"));
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"pipe.jpg", "src", "sub"}));
}

// A longer old file must not keep a tail: after replacing, dst holds exactly the five bytes of
// "fresh".
TEST(Files, CopyReplacingReplacesWhole) {
  TempDir dir;
  WriteFile(dir / "src", "fresh");
  WriteFile(dir / "dst", "stale and longer");
  ASSERT_TRUE(CopyReplacing(dir / "src", dir / "dst"));
  EXPECT_EQ(ReadFile(dir / "dst"), "fresh");
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"dst", "src"}));
}

// Renaming onto an existing name fails and keeps both files as they were. Renaming onto a free
// name succeeds and the content moves with it.
TEST(Files, RenameNeverReplaces) {
  TempDir dir;
  WriteFile(dir / "IMG_0005.jpg", "unmarked");
  WriteFile(dir / "IMG_0005.jpg@", "marked");
  EXPECT_FALSE(RenameNoReplace(dir / "IMG_0005.jpg@", dir / "IMG_0005.jpg"));
  EXPECT_EQ(ReadFile(dir / "IMG_0005.jpg"), "unmarked");
  EXPECT_EQ(ReadFile(dir / "IMG_0005.jpg@"), "marked");
  EXPECT_TRUE(RenameNoReplace(dir / "IMG_0005.jpg@", dir / "IMG_0006.jpg"));
  EXPECT_EQ(ReadFile(dir / "IMG_0006.jpg"), "marked");
}

// DeleteFile refuses a folder even when it carries a marked photo name, and a second delete of the
// same name reports failure.
TEST(Files, DeleteRefusesFolders) {
  TempDir dir;
  test::MakeDirs(dir / "x.jpg@");
  WriteFile(dir / "y.jpg@", "x");
  EXPECT_FALSE(DeleteFile(dir / "x.jpg@"));
  EXPECT_TRUE(DeleteFile(dir / "y.jpg@"));
  EXPECT_FALSE(DeleteFile(dir / "y.jpg@"));
}

// A file with no write permission for its owner is read-only, also for root.
TEST(Files, ReadOnlyFilesAreNeitherDeletedNorReplaced) {
  // Each of the four writing calls must fail on the 0444 file and leave "kept" in place. A rename
  // only changes the folder's entries, so it still succeeds.
  TempDir dir;
  WriteFile(dir / "src", "new");
  WriteFile(dir / "IMG_0001.jpg@", "kept");
  ::chmod((dir / "IMG_0001.jpg@").c_str(), 0444);
  EXPECT_TRUE(IsReadOnly(dir / "IMG_0001.jpg@"));
  EXPECT_FALSE(DeleteFile(dir / "IMG_0001.jpg@"));
  EXPECT_FALSE(CopyReplacing(dir / "src", dir / "IMG_0001.jpg@"));
  EXPECT_FALSE(WriteFileAtomically(dir / "IMG_0001.jpg@", "new"));
  EXPECT_FALSE(RewriteFile(dir / "IMG_0001.jpg@", "new"));
  EXPECT_EQ(ReadFile(dir / "IMG_0001.jpg@"), "kept");
  // Its name can change, as a read-only file's can.
  EXPECT_TRUE(RenameNoReplace(dir / "IMG_0001.jpg@", dir / "IMG_0001.jpg"));
  EXPECT_EQ(ListNames(dir.path()), (std::vector<std::string>{"IMG_0001.jpg", "src"}));
}

TEST(Files, CompareContentTellsSameDifferentAndUnreadable) {
  TempDir dir;
  // (3 << 20) + 5 is 3,145,733 bytes, so the last-byte difference lies past the first 3 MiB.
  const std::string big((3 << 20) + 5, 'p');  // more than one block
  std::string bigChangedAtTheEnd = big;
  bigChangedAtTheEnd.back() = 'q';
  const struct {
    const char* what;
    std::string a, b;
    ContentComparison expected;
  } kCases[] = {
      {"same bytes", "picture", "picture", ContentComparison::Same},
      {"same size, other bytes", "picture", "pictura", ContentComparison::Different},
      {"other size", "picture", "picture!", ContentComparison::Different},
      {"empty files", "", "", ContentComparison::Same},
      {"large, same", big, big, ContentComparison::Same},
      {"large, last byte differs", big, bigChangedAtTheEnd, ContentComparison::Different},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // The same two names are rewritten for each case, so every case compares its own content.
    WriteFile(dir / "a", c.a);
    WriteFile(dir / "b", c.b);
    EXPECT_EQ(CompareContent(dir / "a", dir / "b"), c.expected);
  }
  EXPECT_EQ(CompareContent(dir / "a", dir / "missing"), ContentComparison::Unreadable);
  // A folder as one side gives Unreadable, not Different.
  EXPECT_EQ(CompareContent(dir / "a", dir.path()), ContentComparison::Unreadable);  // a folder
  // A stopped comparison has no verdict, however alike the files are; an unused stop changes
  // nothing.
  WriteFile(dir / "a", big);
  WriteFile(dir / "b", big);
  std::stop_source stop;
  EXPECT_EQ(CompareContent(dir / "a", dir / "b", stop.get_token()), ContentComparison::Same);
  stop.request_stop();
  EXPECT_EQ(CompareContent(dir / "a", dir / "b", stop.get_token()), ContentComparison::Unreadable);
  // A file this user may not read.
  int status = test::AsNobody([&] { return CompareContent(dir / "a", dir / "b") == ContentComparison::Unreadable ? 0 : 1; });
  // A negative status means the test could not act as another user, and the check is dropped
  // without failing. Otherwise 0 means the child got Unreadable.
  if (status >= 0) {
    EXPECT_EQ(status, 0);
  }
}

// The settings file the user may keep elsewhere through a link: the link stays, the file it
// names is rewritten.
TEST(Files, RewriteFollowsLinksAndKeepsThem) {
  const struct {
    const char* what;
    const char* link;  // what Orimo.ini links to; nullptr: a plain file
    bool fileThere;    // the linked file exists
  } kCases[] = {
      {"a plain file", nullptr, true},
      {"a link to a file in another folder", "elsewhere/settings.ini", true},
      {"a link through a link", "chain.ini", true},
      {"a link whose file is not there yet", "elsewhere/settings.ini", false},
  };
  // Each case builds its own folder. Link targets are relative, so they resolve against the folder
  // that holds Orimo.ini.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    test::MakeDirs(dir / "elsewhere");
    std::string real = dir / "Orimo.ini";
    if (c.link) {
      real = dir / "elsewhere/settings.ini";
      ASSERT_EQ(::symlink(c.link, (dir / "Orimo.ini").c_str()), 0);
      // In the chain case Orimo.ini names chain.ini, which in turn names elsewhere/settings.ini,
      // two links deep.
      if (std::string(c.link) == "chain.ini") {
        ASSERT_EQ(::symlink("elsewhere/settings.ini", (dir / "chain.ini").c_str()), 0);
      }
    }
    // In the last case the linked file is absent, so RewriteFile must create it through the
    // dangling link.
    if (c.fileThere) WriteFile(real, "[DIR]\r\nRead=/old\r\n");
    ASSERT_TRUE(RewriteFile(dir / "Orimo.ini", "[DIR]\r\nRead=/new\r\n"));
    EXPECT_EQ(ReadFile(real), "[DIR]\r\nRead=/new\r\n");
    struct stat st {};
    // lstat looks at the name itself, not at what it points to, so this checks that the link was
    // kept rather than replaced by a plain file.
    ASSERT_EQ(::lstat((dir / "Orimo.ini").c_str(), &st), 0);
    EXPECT_EQ(S_ISLNK(st.st_mode), c.link != nullptr);
    EXPECT_EQ(test::TemporaryFiles(dir.path()), std::vector<std::string>{});
  }
}

// Where the settings file's folder takes no new file but the file itself is writable, it is
// written in place; where neither is writable, not at all.
TEST(Files, RewriteInPlaceWhereOnlyTheFileIsWritable) {
  // Ownership and modes are set so that, as the expectations require, the child can write
  // locked/Orimo.ini but cannot create a file in locked.
  TempDir dir;
  test::MakeDirs(dir / "locked");
  WriteFile(dir / "locked/Orimo.ini", "[OPT]\r\nModSize=1\r\n");
  WriteFile(dir / "locked/other.ini", "root's");
  ASSERT_EQ(::chown((dir / "locked/Orimo.ini").c_str(), 65534, 65534), 0);
  ::chmod((dir / "locked").c_str(), 0755);
  ::chmod(dir.path().c_str(), 0755);
  // The child reports 0 only when both outcomes hold: Orimo.ini rewritten in place and other.ini
  // refused.
  int status = test::AsNobody([&] {
    bool inPlace = RewriteFile(dir / "locked/Orimo.ini", "[OPT]\r\nModSize=3\r\n");
    bool refused = !RewriteFile(dir / "locked/other.ini", "nobody's");
    return inPlace && refused ? 0 : 1;
  });
  if (status < 0) GTEST_SKIP() << "needs root to act as another user";
  EXPECT_EQ(status, 0);
  // Back in this process both files are read, to confirm the child's outcomes and not just its
  // exit code.
  EXPECT_EQ(ReadFile(dir / "locked/Orimo.ini"), "[OPT]\r\nModSize=3\r\n");
  EXPECT_EQ(ReadFile(dir / "locked/other.ini"), "root's");
}

TEST(IniProfile, ReadsWithoutCaseFirstMatchWins) {
  TempDir dir;
  std::string ini = dir / "Orimo.ini";
  // Sections and keys match without case, with spaces trimmed around key and value. ' jpeg = 1 '
  // under [opt] therefore answers OPT/JPEG with 1, and the later JPEG=0 is never reached. The Read
  // value is stored in CP932 and comes back as UTF-8.
  WriteFile(ini, "; comment\r\n[opt]\r\n jpeg = 1 \r\nJPEG=0\r\n[DIR]\r\nRead=\x8e\xca\x90\x5e\r\n[OPT]\r\nBMP=0\r\n");
  EXPECT_EQ(IniProfile::ReadString(ini, "OPT", "JPEG", "eof"), "1");
  EXPECT_EQ(IniProfile::ReadString(ini, "DIR", "read", "eof"), "写真");
  EXPECT_EQ(IniProfile::ReadString(ini, "OPT", "BMP", "eof"), "eof");  // only the first [OPT] counts
  EXPECT_EQ(IniProfile::ReadString(ini, "OPT", "Search", "eof"), "eof");
  // A missing file gives the default, not an error.
  EXPECT_EQ(IniProfile::ReadString(dir / "missing.ini", "OPT", "JPEG", "eof"), "eof");
}

TEST(IniProfile, WriteKeepsOtherContentByteForByte) {
  TempDir dir;
  std::string ini = dir / "Orimo.ini";
  // Content outside the changed lines must pass through unchanged. That includes a line without
  // '=', control bytes, and mixed \n and \r\n endings.
  const std::string before = "junk without equals\n\x01\x02\xff\r\n[opt]\r\nJpeg=1\r\nOther=keep\n[X]\r\ny=2";
  WriteFile(ini, before);
  IniProfile::WriteString(ini, "OPT", "JPEG", "0");
  IniProfile::WriteString(ini, "OPT", "Search", "1");
  IniProfile::WriteString(ini, "DIR", "Read", "/写真");
  // The existing key line is rewritten in the caller's spelling, JPEG, and keeps its CRLF. The new
  // key is appended at the end of its section, after the LF-ended line. The unterminated y=2 gains
  // a CRLF before the new [DIR] section, whose value is written in CP932.
  EXPECT_EQ(ReadFile(ini),
            "junk without equals\n\x01\x02\xff\r\n[opt]\r\nJPEG=0\r\nOther=keep\nSearch=1\r\n[X]\r\ny=2\r\n"
            "[DIR]\r\nRead=/\x8e\xca\x90\x5e\r\n");
  EXPECT_EQ(IniProfile::ReadString(ini, "DIR", "Read", "eof"), "/写真");
}

TEST(IniProfile, WriteFailuresRaiseAndKeepTheFile) {
  TempDir dir;
  std::string ini = dir / "Orimo.ini";
  WriteFile(ini, "[DIR]\r\nRead=/old\r\n");
  try {
    // The emoji has no CP932 form, so the write raises PlatformError. Its message is the path
    // followed by a fixed phrase, and the file keeps its old bytes.
    IniProfile::WriteString(ini, "DIR", "Read", "/\xF0\x9F\x98\x80");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_EQ(std::string(e.what()), ini + " に書き込めません");
  }
  EXPECT_EQ(ReadFile(ini), "[DIR]\r\nRead=/old\r\n");
  // A read-only settings file is not written, also when its folder is writable.
  ::chmod(ini.c_str(), 0444);
  EXPECT_THROW(IniProfile::WriteString(ini, "OPT", "ModSize", "1"), PlatformError);
  EXPECT_EQ(ReadFile(ini), "[DIR]\r\nRead=/old\r\n");
  std::string inFile = dir / "Orimo.ini/Orimo.ini";  // a path under a file cannot be written
  EXPECT_THROW(IniProfile::WriteString(inFile, "OPT", "ModSize", "1"), PlatformError);
  // None of the three failures leaves a temporary file or a stray folder behind.
  EXPECT_EQ(ListNames(dir.path()), std::vector<std::string>{"Orimo.ini"});
}

// A child process must be refused while the parent holds the lock. After Release, a new holder in
// the parent succeeds.
TEST(InstanceLock, SecondHolderIsRefusedAcrossProcesses) {
  TempDir dir;
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  InstanceLock first("Zubrakel");
  ASSERT_TRUE(first.Acquire());
  pid_t child = ::fork();
  if (child == 0) {
    // The child leaves through _exit, so the test framework's teardown and atexit handlers do not
    // run twice. It reports only 0 for refused and 1 for acquired.
    InstanceLock second("Zubrakel");
    ::_exit(second.Acquire() ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process got the lock";
  first.Release();
  InstanceLock third("Zubrakel");
  EXPECT_TRUE(third.Acquire());
}

}  // namespace
}  // namespace orimo
