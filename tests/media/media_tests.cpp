// The program's file semantics on the media photos actually sit on: FAT32 and exFAT cards and
// sticks, NTFS and exFAT drives, each a small image mounted through FUSE as a desktop mounts them.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "core/log.h"
#include "maintenance/marks.h"
#include "organise/organise_run.h"
#include "platform/files.h"
#include "platform/ini_profile.h"
#include "platform/publish.h"
#include "jpeg/jpeg_codec.h"
#include "resize/resize_run.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/fake_host.h"
#include "tests/support/mounted_medium.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::FakeHost;
using test::ListNames;
using test::ListTree;
using test::Medium;
using test::MediumName;
using test::MountedMedium;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using Names = std::vector<std::string>;

struct MediumTraits {
  Medium medium;
  const char* publishedWith;  // how a "never replace" publish is done there
  bool ignoresCase;           // "A.JPG" and "a.jpg" name one file
  bool holdsAnyName;          // ":" and Japanese in names
  int timeResolution;         // seconds
};

constexpr MediumTraits kMedia[] = {
    {Medium::Fat32, "reservation + rename", true, false, 2},
    {Medium::ExFat, "reservation + rename", true, false, 1},
    {Medium::Ntfs, "hard link", false, true, 1},
};

const MediumTraits& TraitsOf(Medium medium) {
  return *std::find_if(std::begin(kMedia), std::end(kMedia), [&](const MediumTraits& t) { return t.medium == medium; });
}

std::string MediumTestName(const ::testing::TestParamInfo<MediumTraits>& info) {
  switch (info.param.medium) {
    case Medium::Fat32: return "Fat32";
    case Medium::ExFat: return "ExFat";
    case Medium::Ntfs: return "Ntfs";
  }
  return "Unknown";
}

long long MTime(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_mtim.tv_sec) : -1;
}

// ---------------------------------------------------------------------------------------------
// The platform operations, one medium at a time.

class OnMedium : public ::testing::TestWithParam<MediumTraits> {};

TEST_P(OnMedium, PublishingKeepsItsGuarantees) {
  const MediumTraits& traits = GetParam();
  MountedMedium medium(traits.medium);
  MOUNT_OR_SKIP(medium);
  TempDir local;
  WriteFile(local / "IMG_0001.JPG", test::PhotoWithDate("2010:03:12 06:19:19") + "one");
  WriteFile(local / "IMG_0002.JPG", test::PhotoWithDate("2010:03:12 06:19:19") + "two");
  test::SetModificationTime(local / "IMG_0001.JPG", 2010, 3, 12, 6, 19, 20);
  ASSERT_TRUE(MakeFolder(medium / "d"));
  const std::string target = medium / "d/20100312_061919.jpg";

  {
    PendingFile file(target, PublishMode::NeverReplace, 0644);
    ASSERT_TRUE(file.ok());
    ASSERT_EQ(::write(file.fd(), "x", 1), 1);
    EXPECT_FALSE(test::PathExists(target)) << "a name before the file is whole";
    ASSERT_EQ(file.Publish(), PublishResult::Published);
    EXPECT_STREQ(file.publishedWith(), traits.publishedWith);
    std::printf("[media] %s publishes with %s\n", MediumName(traits.medium), file.publishedWith());
  }
  ASSERT_TRUE(DeleteFile(target));

  // A new copy: whole, with the source's time at the medium's resolution; never replacing.
  ASSERT_TRUE(CopyNew(local / "IMG_0001.JPG", target));
  EXPECT_EQ(ReadFile(target), ReadFile(local / "IMG_0001.JPG"));
  EXPECT_LE(std::llabs(MTime(target) - MTime(local / "IMG_0001.JPG")), traits.timeResolution);
  EXPECT_FALSE(CopyNew(local / "IMG_0002.JPG", target));
  EXPECT_EQ(CopyNew(local / "IMG_0002.JPG", medium / "d/20100312_061919.JPG"), !traits.ignoresCase)
      << "the name in other letters";
  EXPECT_EQ(ReadFile(target), ReadFile(local / "IMG_0001.JPG"));

  // Overwrite once: the new copy replaces the old only whole.
  ASSERT_TRUE(CopyReplacing(local / "IMG_0002.JPG", target));
  EXPECT_EQ(ReadFile(target), ReadFile(local / "IMG_0002.JPG"));

  // A name the medium cannot hold is a failed copy with nothing left.
  EXPECT_EQ(CopyNew(local / "IMG_0001.JPG", medium / "d/2010:03:12.jpg"), traits.holdsAnyName);

  // Marks and their restore: never onto a name that exists, in any letter case the medium ignores.
  WriteFile(medium / "IMG_0003.JPG", "three");
  WriteFile(medium / "img_0004.jpg", "four, put back");
  WriteFile(medium / "IMG_0004.JPG@", "four");
  EXPECT_TRUE(RenameNoReplace(medium / "IMG_0003.JPG", medium / "IMG_0003.JPG@"));
  EXPECT_FALSE(RenameNoReplace(medium / "IMG_0003.JPG@", medium / "img_0004.jpg"));
  EXPECT_EQ(RenameNoReplace(medium / "IMG_0004.JPG@", medium / "IMG_0004.JPG"), !traits.ignoresCase);
  EXPECT_EQ(ReadFile(medium / "img_0004.jpg"), "four, put back");

  // The settings file, written whole, twice.
  ASSERT_TRUE(WriteFileAtomically(medium / "Orimo.ini", "[DIR]\r\nRead=/\r\n"));
  ASSERT_TRUE(WriteFileAtomically(medium / "Orimo.ini", "[DIR]\r\nRead=/photos\r\n"));
  EXPECT_EQ(ReadFile(medium / "Orimo.ini"), "[DIR]\r\nRead=/photos\r\n");

  EXPECT_EQ(test::TemporaryFiles(medium.path()), Names{});
}

TEST_P(OnMedium, AKilledCopyIsFinishedByTheNextRun) {
  const MediumTraits& traits = GetParam();
  MountedMedium medium(traits.medium);
  MOUNT_OR_SKIP(medium);
  TempDir local;
  WriteFile(local / "IMG_0002.JPG", "second picture of that second");
  const std::string target = medium / "20100312_061919.jpg";
  // A kill between the reservation of the name and the rename of the whole copy over it.
  WriteFile(target, "");
  WriteFile(TemporaryNameFor(target), "first picture, whole");
  EXPECT_FALSE(CopyNew(local / "IMG_0002.JPG", target)) << "the name is taken by the first picture";
  EXPECT_EQ(ReadFile(target), "first picture, whole");
  // A kill in the middle of a copy.
  WriteFile(TemporaryNameFor(medium / "20100401_120000.jpg"), "half a pic");
  EXPECT_TRUE(CopyNew(local / "IMG_0002.JPG", medium / "20100401_120000.jpg"));
  EXPECT_EQ(test::TemporaryFiles(medium.path()), Names{});
}

INSTANTIATE_TEST_SUITE_P(Media, OnMedium, ::testing::ValuesIn(kMedia), MediumTestName);

// A file larger than FAT32 can hold fails at once, before anything is written.
TEST(OnFat32, FilesOfFourGibibytesOrMoreAreFailedCopies) {
  MountedMedium medium(Medium::Fat32);
  MOUNT_OR_SKIP(medium);
  TempDir local;
  for (long long size : {4LL << 30, 5LL << 30}) {
    SCOPED_TRACE(size);
    const std::string video = local / "MVI_0001.MOV";
    WriteFile(video, "");
    ASSERT_EQ(::truncate(video.c_str(), size), 0);  // sparse: nothing is stored
    EXPECT_FALSE(CopyNew(video, medium / "20100312_061919.mov"));
    EXPECT_EQ(ListNames(medium.path()), Names{});
  }
}

// ---------------------------------------------------------------------------------------------
// The runs, with a card as the source and a drive as the destination.

struct CardAndDrive {
  Medium card, drive;
  bool baseOnCard;  // the program's folder on the card (a USB stick), else on the drive
};

std::string PairTestName(const ::testing::TestParamInfo<CardAndDrive>& info) {
  auto short_ = [](Medium m) { return m == Medium::Fat32 ? "Fat32" : m == Medium::ExFat ? "ExFat" : "Ntfs"; };
  return std::string(short_(info.param.card)) + "CardOnto" + short_(info.param.drive) +
         (info.param.baseOnCard ? "WithTheProgramOnTheCard" : "WithTheProgramOnTheDrive");
}

class CardOntoDrive : public ::testing::TestWithParam<CardAndDrive> {
 protected:
  void SetUp() override {
    card_ = std::make_unique<MountedMedium>(GetParam().card);
    MOUNT_OR_SKIP(*card_);
    drive_ = std::make_unique<MountedMedium>(GetParam().drive);
    MOUNT_OR_SKIP(*drive_);
    src = *card_ / "DCIM";
    dst = *drive_ / "Photos";
    base = (GetParam().baseOnCard ? *card_ : *drive_) / "Orimo";
    for (const std::string& folder : {src, dst, base}) ASSERT_TRUE(MakeFolder(folder)) << folder;
    host = std::make_unique<FakeHost>(base);
    host->folders[FolderPanel::OrganiseSource] = src;
    host->folders[FolderPanel::OrganiseDestination] = dst;
  }

  std::unique_ptr<MountedMedium> card_, drive_;
  std::string src, dst, base;
  std::unique_ptr<FakeHost> host;
};

TEST_P(CardOntoDrive, OrganiseMarkDeleteAndRestore) {
  const bool cardIgnoresCase = TraitsOf(GetParam().card).ignoresCase;
  // Names in creation order, which is also every medium's listing order here.
  const struct {
    const char* name;
    const char* date;  // nullptr: no capture date
  } kPhotos[] = {
      {"IMG_0001.JPG", "2010:03:12 06:19:19"}, {"IMG_0002.JPG", "2010:03:12 06:19:19"},  // same second
      {"IMG_0003.JPG", nullptr},
      {"IMG_0004.JPG", "2010:04:01 12:00:00"}, {"IMG_0005.JPG", "2010:04:01 12:00:00"},  // same second
      {"img_0006.jpg", "2011:12:31 23:59:59"},
  };
  std::map<std::string, std::string> content;
  for (const auto& p : kPhotos) {
    content[p.name] = (p.date ? test::PhotoWithDate(p.date) : test::SmallJpeg(8, 8)) + p.name;
    WriteFile(src + "/" + p.name, content[p.name]);
  }
  // Which of two pictures of one second comes first is the medium's listing order.
  const Names order = *ListMatching(src + "/*.jpg");
  auto firstOf = [&](const char* a, const char* b) {
    return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b) ? std::pair(a, b)
                                                                                               : std::pair(b, a);
  };
  const auto [march, marchAgain] = firstOf("IMG_0001.JPG", "IMG_0002.JPG");
  const auto [april, aprilAgain] = firstOf("IMG_0004.JPG", "IMG_0005.JPG");
  // The first clash goes to Recheck, the second overwrites.
  const bool marchFirst = std::find(order.begin(), order.end(), marchAgain) < std::find(order.begin(), order.end(), aprilAgain);
  host->duplicateAnswers = marchFirst ? std::deque<int>{AnswerToSideFolder, AnswerOverwriteOnce}
                                      : std::deque<int>{AnswerOverwriteOnce, AnswerToSideFolder};
  host->nonExifAnswers = {AnswerToSideFolder};

  (void)OrganiseCommand(*host);

  EXPECT_EQ(ListTree(dst), (Names{"2010年03月/20100312_061919.jpg", "2010年04月/20100401_120000.jpg",
                                  "2011年12月/20111231_235959.jpg"}));
  EXPECT_EQ(ReadFile(dst + "/2010年03月/20100312_061919.jpg"), content[march]);
  EXPECT_EQ(ReadFile(dst + "/2010年04月/20100401_120000.jpg"), content[aprilAgain]);
  EXPECT_EQ(ReadFile(dst + "/2011年12月/20111231_235959.jpg"), content["img_0006.jpg"]);
  Names marked = {std::string(march) + "@", std::string(marchAgain) + "x2", "IMG_0003.JPG", std::string(april) + "@",
                  std::string(aprilAgain) + "x2", "img_0006.jpg@"};
  std::sort(marked.begin(), marked.end());
  EXPECT_EQ(ListNames(src), marked);
  EXPECT_EQ(ReadFile(base + "/Recheck/20100312_061919.jpg"), content[marchAgain]);
  EXPECT_EQ(ReadFile(base + "/ExifNG/1_IMG_0003.JPG"), content["IMG_0003.JPG"]);
  EXPECT_EQ(host->LogMessages().size(), 18u);  // folder, 6 × two, 3 answers, end and its empty line
  EXPECT_EQ(test::TemporaryFiles(dst), Names{});
  EXPECT_EQ(test::TemporaryFiles(base), Names{});

  // The next run finds everything marked but the picture without a date.
  host->nonExifAnswers = {AnswerSkip};
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListTree(dst).size(), 3u);

  // A copy of a picture put back on the card in other letters: on a medium that ignores case the
  // restore of its "x2" file would take that name, so it is refused and both stay.
  const std::string putBack = marchAgain == std::string("IMG_0002.JPG") ? "img_0002.jpg" : "img_0001.jpg";
  WriteFile(src + "/" + putBack, "put back");
  (void)RestoreMarkedCommand(*host, Mark::Duplicate);
  (void)DeleteMarkedCommand(*host, Mark::Organised);
  Names left = {cardIgnoresCase ? std::string(marchAgain) + "x2" : std::string(marchAgain), "IMG_0003.JPG",
                aprilAgain, putBack};
  std::sort(left.begin(), left.end());
  EXPECT_EQ(ListNames(src), left);
  EXPECT_EQ(ReadFile(src + "/" + left[0]), content[marchAgain]);
  EXPECT_EQ(ReadFile(src + "/" + putBack), "put back");
  EXPECT_EQ(ReadFile(src + "/" + aprilAgain), content[aprilAgain]);
}

TEST_P(CardOntoDrive, FileDatesKeepTheirSecondsAndTheBaseFolderWorks) {
  WriteFile(src + "/MVI_0007.MOV", "a video");
  test::SetModificationTime(src + "/MVI_0007.MOV", 2012, 5, 6, 7, 8, 10);
  host->options.types = {false, false, true, false, false, false};
  host->options.dateBasis = DateBasis::FileDate;
  (void)OrganiseCommand(*host);
  EXPECT_EQ(ListTree(dst), Names{"2012年05月/20120506_070810.mov"});
  EXPECT_EQ(MTime(dst + "/2012年05月/20120506_070810.mov"), MTime(src + "/MVI_0007.MOV@"));

  // Orimo.ini and the log's rotation in a program folder on the medium.
  const std::string ini = base + "/Orimo.ini";
  IniProfile::WriteString(ini, "DIR", "Read", src);
  IniProfile::WriteString(ini, "OPT", "ModSize", "3");
  EXPECT_EQ(IniProfile::ReadString(ini, "DIR", "Read", "eof"), src);
  EXPECT_EQ(IniProfile::ReadString(ini, "OPT", "ModSize", "eof"), "3");
  DeleteFile(base + "/Log.txt");  // fusefat refuses to write a file it has just truncated
  WriteFile(base + "/Log.txt", std::string(20000, 'x'));
  host->Log().Write("next line");
  host->Log().Write("and one more");  // added to a file of one short line
  EXPECT_EQ(ReadFile(base + "/Log.bak").size(), 20000u);
  const std::string log = ReadFile(base + "/Log.txt");
  ASSERT_EQ(log.size(), 2 * 21 + std::string("next line" "and one more").size()) << log;
  EXPECT_EQ(log.substr(19, 11), "next line\r\n");
  EXPECT_EQ(log.substr(log.size() - 14), "and one more\r\n");
  EXPECT_EQ(test::TemporaryFiles(base), Names{});
}

TEST_P(CardOntoDrive, ResizeFromTheCardOntoTheDrive) {
  WriteFile(src + "/a.JPG", test::SmallJpeg(64, 48));
  WriteFile(src + "/b.jpg", test::SmallJpeg(48, 64));
  WriteFile(dst + "/b.jpg", "an older output");
  host->folders[FolderPanel::ResizeSource] = src;
  host->folders[FolderPanel::ResizeDestination] = dst;
  host->options.sizePreset = 0;
  (void)ResizeCommand(*host);
  EXPECT_EQ(host->events.back(), "busy:resize:off");
  EXPECT_NE(std::find(host->events.begin(), host->events.end(), "notice:変換完了"), host->events.end());
  EXPECT_EQ(ListNames(dst), (Names{"a.JPG", "b.jpg"}));
  for (const char* name : {"a.JPG", "b.jpg"}) {
    SCOPED_TRACE(name);
    RgbImage image = DecodeJpegFile(dst + "/" + name);
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 240);
  }
}

INSTANTIATE_TEST_SUITE_P(Media, CardOntoDrive,
                         ::testing::Values(CardAndDrive{Medium::Fat32, Medium::ExFat, true},
                                           CardAndDrive{Medium::ExFat, Medium::Ntfs, false},
                                           CardAndDrive{Medium::Ntfs, Medium::ExFat, true}),
                         PairTestName);

// Onto FAT through Debian's FUSE driver, which holds ASCII names only: the month folder
// "2010年03月" cannot be made there, so every copy fails and is put to the user as a clash,
// with nothing partial left and no source marked as organised.
TEST(OntoFat32, CopiesItCannotNameAreClashesWithNothingLeft) {
  MountedMedium drive(Medium::Fat32);
  MOUNT_OR_SKIP(drive);
  TempDir local;
  MakeFolder(local / "base");
  MakeFolder(local / "src");
  WriteFile(local / "src/IMG_0001.JPG", test::PhotoWithDate("2010:03:12 06:19:19"));
  FakeHost host(local / "base");
  host.folders[FolderPanel::OrganiseSource] = local / "src";
  host.folders[FolderPanel::OrganiseDestination] = drive.path();
  host.duplicateAnswers = {AnswerAbort};
  (void)OrganiseCommand(host);
  EXPECT_EQ(std::count_if(host.events.begin(), host.events.end(),
                          [](const std::string& e) { return e.rfind("duplicate:", 0) == 0; }),
            1);
  EXPECT_EQ(ListTree(drive.path()), Names{});
  EXPECT_EQ(ListNames(local / "src"), Names{"IMG_0001.JPG"});
}

}  // namespace
}  // namespace orimo
