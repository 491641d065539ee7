// Publishing a whole file under its name with each means a medium may lack taken away in turn,
// so that the fallbacks FAT, exFAT and NTFS take are run on any disk (the media suite runs them
// on the real thing).
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/publish.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ListNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

constexpr unsigned kAllMeans = kNamelessFiles | kRenameNoReplace | kHardLinks;

// Takes means away for one test and gives them back however it ends.
class MeansScope {
 public:
  explicit MeansScope(unsigned means) { SetPublishMeansForTests(means); }
  ~MeansScope() { SetPublishMeansForTests(kAllMeans); }
};

struct MeansCase {
  unsigned means;
  const char* neverReplace;  // how a "never replace" publish is done then
  const char* replace;       // how a "replace once whole" publish is done then
};

constexpr MeansCase kMeansCases[] = {
    {kAllMeans, "nameless file + link", "nameless file + link + rename over"},  // ext4, tmpfs
    {kRenameNoReplace | kHardLinks, "rename without replacing", "rename over"},
    {kHardLinks, "hard link", "rename over"},      // NTFS through ntfs-3g
    {0, "reservation + rename", "rename over"},    // FAT, exFAT
};

std::string Trace(const MeansCase& c) { return std::string("means ") + std::to_string(c.means) + ": " + c.neverReplace; }

std::string PublishText(const std::string& target, PublishMode mode, const std::string& text, const char** with) {
  PendingFile file(target, mode, 0644);
  if (!file.ok()) return "not opened";
  if (::write(file.fd(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "not written";
  PublishResult result = file.Publish();
  *with = file.publishedWith();
  return result == PublishResult::Published ? "published" : result == PublishResult::NameTaken ? "taken" : "failed";
}

TEST(Publishing, EveryMeansKeepsTheGuarantees) {
  for (const MeansCase& c : kMeansCases) {
    SCOPED_TRACE(Trace(c));
    MeansScope scope(c.means);
    TempDir dir;
    const char* with = "";

    EXPECT_EQ(PublishText(dir / "new", PublishMode::NeverReplace, "one", &with), "published");
    EXPECT_STREQ(with, c.neverReplace);
    EXPECT_EQ(PublishText(dir / "new", PublishMode::NeverReplace, "two", &with), "taken");
    EXPECT_EQ(PublishText(dir / "new", PublishMode::ReplaceWhole, "three", &with), "published");
    EXPECT_STREQ(with, c.replace);
    EXPECT_EQ(ReadFile(dir / "new"), "three");

    // Copies keep the source's time and permission bits and never replace.
    WriteFile(dir / "src", "picture");
    ::chmod((dir / "src").c_str(), 0640);
    test::SetModificationTime(dir / "src", 2010, 3, 12, 6, 19, 18);
    WriteFile(dir / "taken", "old");
    EXPECT_FALSE(CopyNew(dir / "src", dir / "taken"));
    EXPECT_EQ(ReadFile(dir / "taken"), "old");
    ASSERT_TRUE(CopyNew(dir / "src", dir / "copy"));
    struct stat a {}, b {};
    ::stat((dir / "src").c_str(), &a);
    ::stat((dir / "copy").c_str(), &b);
    EXPECT_EQ(ReadFile(dir / "copy"), "picture");
    EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec);
    EXPECT_EQ(b.st_mode & 07777, 0640u);
    ASSERT_TRUE(CopyReplacing(dir / "src", dir / "taken"));
    EXPECT_EQ(ReadFile(dir / "taken"), "picture");
    EXPECT_FALSE(CopyNew(dir / "missing", dir / "other"));
    EXPECT_FALSE(CopyNew(dir / "src", dir / "no-folder/other"));

    // Renames: files and folders, never onto a name that exists.
    WriteFile(dir / "IMG_0001.JPG", "a");
    WriteFile(dir / "IMG_0002.JPG", "b");
    WriteFile(dir / "IMG_0002.JPG@", "older");
    test::MakeDirs(dir / "ALBUM.jpg@");
    EXPECT_TRUE(RenameNoReplace(dir / "IMG_0001.JPG", dir / "IMG_0001.JPG@"));
    EXPECT_FALSE(RenameNoReplace(dir / "IMG_0002.JPG", dir / "IMG_0002.JPG@"));
    EXPECT_EQ(ReadFile(dir / "IMG_0002.JPG@"), "older");
    EXPECT_TRUE(RenameNoReplace(dir / "ALBUM.jpg@", dir / "ALBUM.jpg"));
    EXPECT_FALSE(RenameNoReplace(dir / "IMG_0002.JPG@", dir / "ALBUM.jpg"));

    ASSERT_TRUE(WriteFileAtomically(dir / "Orimo.ini", "[DIR]\r\n"));
    ASSERT_TRUE(WriteFileAtomically(dir / "Orimo.ini", "[OPT]\r\n"));
    EXPECT_EQ(ReadFile(dir / "Orimo.ini"), "[OPT]\r\n");

    // Nothing left over: no temporary file, no reservation.
    EXPECT_EQ(ListNames(dir.path()), (Names{"ALBUM.jpg", "IMG_0001.JPG@", "IMG_0002.JPG", "IMG_0002.JPG@", "Orimo.ini",
                                            "copy", "new", "src", "taken"}));
  }
}

// What a run killed in the middle of publishing leaves, and what the next write of that name
// makes of it.
TEST(Publishing, TheNextWriteOfANameFinishesOrClearsWhatAKillLeft) {
  const struct {
    const char* what;
    const char* target;  // nullptr: no entry under the name
    const char* temp;    // the temporary file left beside it
    bool replace;        // the next write replaces (overwrite once) rather than copies anew
    bool published;      // what the next write answers
    const char* after;   // the target's content afterwards
    bool namedOnly;      // a state only media without nameless files can be left in
  } kCases[] = {
      {"killed between reservation and rename", "", "whole copy", false, false, "whole copy", true},
      {"killed while copying", nullptr, "who", false, true, "source", true},
      {"killed between hard link and unlink", "whole copy", "whole copy", false, false, "whole copy", true},
      {"killed while replacing", "old copy", "half", true, true, "source", true},
      {"killed between link and rename over", "old copy", "whole copy", true, true, "source", false},
  };
  for (unsigned means : {0u, kAllMeans}) {
    MeansScope scope(means);
    for (const auto& c : kCases) {
      if (c.namedOnly && means != 0) continue;
      SCOPED_TRACE(std::string(c.what) + ", means " + std::to_string(means));
      TempDir dir;
      WriteFile(dir / "source", "source");
      const std::string target = dir / "20100312_061919.jpg";
      if (c.target) WriteFile(target, c.target);
      WriteFile(TemporaryNameFor(target), c.temp);
      const bool published = c.replace ? CopyReplacing(dir / "source", target) : CopyNew(dir / "source", target);
      EXPECT_EQ(published, c.published);
      EXPECT_EQ(ReadFile(target), c.after);
      EXPECT_EQ(ListNames(dir.path()), (Names{"20100312_061919.jpg", "source"}));
    }
  }
}

TEST(Publishing, TemporaryNamesMatchNoTypeAndNoMark) {
  const std::string temp = TemporaryNameFor("/d/2010年03月/20100312_061919.jpg");
  EXPECT_EQ(temp, "/d/2010年03月/.orimo-tmp-20100312_061919.jpg~");
  for (const char* ending : {".jpg", ".jpg@", ".jpgx2"}) EXPECT_FALSE(EndsWithNoCase(temp, ending)) << ending;
}

}  // namespace
}  // namespace orimo
