#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "organise/copies.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::MakeDirs;
using test::PhotoWithDate;
using test::SetModificationTime;
using test::TempDir;
using test::WriteFile;

// Two photos of one second, as a burst or a second camera takes them: the same date name, other
// bytes.
const std::string kPhoto = PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(16, 16));
const std::string kBurstPhoto = PhotoWithDate("2010:03:12 06:19:19", test::SmallJpeg(8, 8));
const std::string kNoDate = "no capture date in here";

// Where the copies of a card's files can lie after organise runs: a base folder (Recheck,
// ExifNG) and a destination. The source was last changed at 2011-01-02 03:04:06.
struct Places {
  TempDir root;
  std::string card = root / "card";
  std::string dst = root / "photos";
  std::string base = root / "base";

  Places() {
    for (const std::string& folder : {card, dst, base}) MakeDirs(folder);
  }
  std::string Source(const std::string& name, const std::string& content) {
    const std::string path = card + "/" + name;
    WriteFile(path, content);
    SetModificationTime(path, 2011, 1, 2, 3, 4, 6);
    return path;
  }
  void Put(const std::string& relative, const std::string& content) {
    const std::string path = root / relative;
    MakeDirs(path.substr(0, path.rfind('/')));
    WriteFile(path, content);
  }
  CopySearch Search(bool exifNG) const { return {dst, base, ".jpg", exifNG}; }
};

TEST(FindIdenticalCopy, FindsTheSameBytesUnderTheNamesARunGives) {
  const std::string kCaptureCopy = "photos/2010年03月/20100312_061919.jpg";
  const std::string kFileDateCopy = "photos/2011年01月/20110102_030406.jpg";
  const std::string kRecheckCopy = "base/Recheck/20100312_061919.jpg";
  const std::string kRecheckFileDate = "base/Recheck/20110102_030406.jpg";
  const std::string kExifNGCopy = "base/ExifNG/1_IMG_0004.JPG";
  struct Place {
    std::string path;  // below the root
    std::string content;
  };
  struct Case {
    const char* what;
    std::string source;  // IMG_0004.JPGx2's content
    std::vector<Place> files;
    bool exifNG;
    std::optional<CopyPlace> place;
    std::string found;  // below the root
  } const kCases[] = {
      {"organised before: the same bytes under the capture date", kBurstPhoto, {{kCaptureCopy, kBurstPhoto}}, false,
       CopyPlace::Destination, kCaptureCopy},
      {"organised by the file date", kBurstPhoto, {{kFileDateCopy, kBurstPhoto}}, false, CopyPlace::Destination,
       kFileDateCopy},
      {"a burst photo: another picture holds its name", kBurstPhoto, {{kCaptureCopy, kPhoto}}, false, std::nullopt,
       ""},
      {"a burst photo sent to Recheck", kBurstPhoto, {{kCaptureCopy, kPhoto}, {kRecheckCopy, kBurstPhoto}}, false,
       CopyPlace::Recheck, kRecheckCopy},
      {"Recheck by the file date", kBurstPhoto, {{kRecheckFileDate, kBurstPhoto}}, false, CopyPlace::Recheck,
       kRecheckFileDate},
      // The Recheck name was taken by the first clash: the second was copied nowhere.
      {"a burst photo whose Recheck name was taken", kBurstPhoto, {{kCaptureCopy, kPhoto}, {kRecheckCopy, kPhoto}},
       false, std::nullopt, ""},
      {"the same picture, one byte longer", kBurstPhoto, {{kCaptureCopy, kBurstPhoto + "!"}}, false, std::nullopt,
       ""},
      {"no capture date: ExifNG under its stage", kNoDate, {{kExifNGCopy, kNoDate}}, true, CopyPlace::ExifNG,
       kExifNGCopy},
      {"ExifNG only when asked", kNoDate, {{kExifNGCopy, kNoDate}}, false, std::nullopt, ""},
      {"no capture date: still the file date", kNoDate, {{kFileDateCopy, kNoDate}}, true, CopyPlace::Destination,
       kFileDateCopy},
      {"nothing organised", kBurstPhoto, {}, true, std::nullopt, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Places p;
    const std::string source = p.Source("IMG_0004.JPGx2", c.source);
    for (const Place& f : c.files) p.Put(f.path, f.content);
    const std::optional<CopyLocation> copy = FindIdenticalCopy(source, "IMG_0004.JPG", p.Search(c.exifNG));
    ASSERT_EQ(copy.has_value(), c.place.has_value());
    if (!copy) continue;
    EXPECT_EQ(copy->place, *c.place);
    EXPECT_EQ(copy->path, p.root / c.found);
  }
}

// What cannot be read is no copy, and the source itself under its copy's name (a link) is none:
// deleting the source would take it along.
TEST(FindIdenticalCopy, UnreadableCopiesAndTheSourceItselfAreNone) {
  Places p;
  const std::string source = p.Source("IMG_0004.JPGx2", kBurstPhoto);
  MakeDirs(p.dst + "/2010年03月/20100312_061919.jpg");  // a folder where the copy would be
  MakeDirs(p.root / "base/Recheck");
  ASSERT_EQ(::symlink(source.c_str(), (p.root / "base/Recheck/20100312_061919.jpg").c_str()), 0);
  ASSERT_EQ(::link(source.c_str(), (p.root / "base/Recheck/20110102_030406.jpg").c_str()), 0);
  EXPECT_FALSE(FindIdenticalCopy(source, "IMG_0004.JPG", p.Search(true)));

  // A link to another file with the same bytes is a copy: that file stays.
  p.Put("elsewhere/kept.jpg", kBurstPhoto);
  ASSERT_EQ(::unlink((p.root / "base/Recheck/20100312_061919.jpg").c_str()), 0);
  ASSERT_EQ(::symlink((p.root / "elsewhere/kept.jpg").c_str(), (p.root / "base/Recheck/20100312_061919.jpg").c_str()), 0);
  const std::optional<CopyLocation> copy = FindIdenticalCopy(source, "IMG_0004.JPG", p.Search(true));
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->path, p.root / "base/Recheck/20100312_061919.jpg");
}

TEST(CopyPaths, EveryNameARunCouldHaveGivenInTheOrderLookedAt) {
  Places p;
  const std::string photo = p.Source("IMG_0001.JPG@", kPhoto);
  EXPECT_EQ(PossibleDateNames(photo), (std::vector<std::string>{"20100312_061919", "20110102_030406"}));
  std::vector<std::string> paths;
  for (const CopyLocation& l : CopyPaths(photo, "IMG_0001.JPG", p.Search(true))) paths.push_back(l.path);
  EXPECT_EQ(paths, (std::vector<std::string>{p.dst + "/2010年03月/20100312_061919.jpg",
                                             p.dst + "/2011年01月/20110102_030406.jpg",
                                             p.base + "/Recheck/20100312_061919.jpg",
                                             p.base + "/Recheck/20110102_030406.jpg"}));

  // Both bases giving one name: looked for once. A file date's seconds are even.
  const std::string even = p.Source("IMG_0002.JPG@", PhotoWithDate("2010:03:12 06:19:18"));
  SetModificationTime(even, 2010, 3, 12, 6, 19, 19);
  EXPECT_EQ(PossibleDateNames(even), (std::vector<std::string>{"20100312_061918"}));
  // No capture date and no file: no name at all.
  EXPECT_EQ(PossibleDateNames(p.card + "/missing.jpg"), std::vector<std::string>{});
}

}  // namespace
}  // namespace orimo
