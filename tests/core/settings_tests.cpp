/*
 * Checks how settings load, decode and save. LoadSettings reads a file of [DIR] and [OPT] sections
 * into a Settings value. SaveSettings writes every key except ModSize, while WriteModSize and
 * WriteFolderSetting update single keys. The cases pin the defaults for absent or unreadable
 * values, the clamping of ModSize, the inverted encoding of the flag keys, and the rule that picks
 * the date basis in effect.
 */
#include <gtest/gtest.h>

#include "core/settings.h"
#include "platform/error.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(Settings, DefaultsWithoutAFile) {
  TempDir dir;
  Settings s = LoadSettings(SettingsPath(dir.path()));
  EXPECT_EQ(s.read, "/");
  EXPECT_EQ(s.modWrite, "/");
  EXPECT_EQ(s.options.types, (FileTypeSet{true, false, false, false, false, false}));
  EXPECT_EQ(s.options.sizePreset, 1);
  EXPECT_EQ(s.options.dateBasis, DateBasis::CaptureDate);
  EXPECT_TRUE(s.options.markOrganised);
  EXPECT_TRUE(s.options.markDuplicates);
}

// JPEG is on only for a stored 0 or when the key counts as absent; any other value turns it off.
// Section and key names match without regard to case. ModSize is clamped to the range -1 to 4 and
// falls back to 1 when it is not a 32-bit integer. Search decodes to 0 only for 0 or an empty
// value, and to 1 otherwise.
TEST(Settings, DecodingRules) {
  struct Case {
    const char* line;  // under [OPT] or [DIR]
    int jpeg, modSize, search;  // -9: not looked at
  } const kCases[] = {
      {"[OPT]\r\nJPEG=1", 0, -9, -9},
      {"[OPT]\r\nJPEG=yes", 0, -9, -9},
      {"[OPT]\r\nJPEG=00", 0, -9, -9},
      {"[OPT]\r\nJPEG=0", 1, -9, -9},
      {"[OPT]\r\nJPEG=", 1, -9, -9},      // empty counts as absent: on
      {"[OPT]\r\nJPEG=eof", 1, -9, -9},
      {"[OPT]\r\nJPEG=EOF", 0, -9, -9},   // a stored value like any other
      {"[opt]\r\njpeg=1", 0, -9, -9},
      {"[OPT]\r\nModSize=7", -9, 4, -9},
      {"[OPT]\r\nModSize=-3", -9, -1, -9},
      {"[OPT]\r\nModSize=abc", -9, 1, -9},
      {"[OPT]\r\nModSize=3", -9, 3, -9},
      // The conversion is 32-bit: past its range, or with two signs, a value is no integer.
      {"[OPT]\r\nModSize=2147483647", -9, 4, -9},
      {"[OPT]\r\nModSize=2147483648", -9, 1, -9},
      {"[OPT]\r\nModSize=-2147483648", -9, -1, -9},
      {"[OPT]\r\nModSize=-2147483649", -9, 1, -9},
      {"[OPT]\r\nModSize=99999999999999999999", -9, 1, -9},
      {"[OPT]\r\nModSize=+-3", -9, 1, -9},
      {"[OPT]\r\nModSize=-+3", -9, 1, -9},
      {"[OPT]\r\nModSize=+3", -9, 3, -9},
      {"[OPT]\r\nModSize=-0", -9, 0, -9},
      {"[OPT]\r\nSearch=0", -9, -9, 0},
      {"[OPT]\r\nSearch=1", -9, -9, 1},
      {"[OPT]\r\nSearch=x", -9, -9, 1},
      {"[OPT]\r\nSearch=", -9, -9, 0},
  };
  // Each case writes a fresh file, so every key not under test keeps its default.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    WriteFile(SettingsPath(dir.path()), c.line);
    Settings s = LoadSettings(SettingsPath(dir.path()));
    if (c.jpeg != -9) {
      // types[0] is the JPEG flag, and a c.jpeg of 1 means it is expected on.
      EXPECT_EQ(s.options.types[0], c.jpeg == 1);
    }
    if (c.modSize != -9) {
      EXPECT_EQ(s.options.sizePreset, c.modSize);
    }
    if (c.search != -9) {
      // Comparing the enum as an int relies on CaptureDate being 0 and FileDate 1, the same
      // numbers Search stores.
      EXPECT_EQ(static_cast<int>(s.options.dateBasis), c.search);
    }
  }
}

// An empty value or lowercase eof reads as the default /, while EOF in capitals is kept as a
// folder name like any other.
TEST(Settings, FolderKeys) {
  struct Case {
    const char* value;
    const char* caption;
  } const kCases[] = {{"", "/"}, {"eof", "/"}, {"EOF", "EOF"}, {"/home/写真", "/home/写真"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    TempDir dir;
    std::string ini = SettingsPath(dir.path());
    WriteFolderSetting(ini, "Read", c.value);
    EXPECT_EQ(LoadSettings(ini).read, c.caption);
  }
}

TEST(Settings, GarbageFileGivesDefaults) {
  TempDir dir;
  std::string garbage;
  // Fills 4096 bytes with a repeatable pattern that is not valid settings text.
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
  WriteFile(SettingsPath(dir.path()), garbage);
  Settings s = LoadSettings(SettingsPath(dir.path()));
  EXPECT_EQ(s.options.sizePreset, 1);
  // WriteModSize leaves the unreadable bytes as they were, so the file still begins with all of
  // them.
  WriteModSize(SettingsPath(dir.path()), 1);
  EXPECT_EQ(ReadFile(SettingsPath(dir.path())).substr(0, garbage.size()), garbage);
}

TEST(Settings, SaveWritesEveryKeyButModSize) {
  TempDir dir;
  std::string ini = SettingsPath(dir.path());
  Settings s;
  s.read = "/a";
  s.write = "";
  s.options.types = {false, true, false, false, false, true};
  s.options.dateBasis = DateBasis::FileDate;
  s.options.markOrganised = false;
  SaveSettings(ini, s);
  // Flags are stored inverted, with 0 meaning on: types false and true write JPEG=1 and BMP=0,
  // markOrganised false writes Checked=1, and the default markDuplicates true writes Double=0.
  // FileDate writes Search=1, and the empty write folder is saved as an empty value.
  EXPECT_EQ(ReadFile(ini),
            "[DIR]\r\nRead=/a\r\nWrite=\r\nModRead=/\r\nModWrite=/\r\n"
            "[OPT]\r\nJPEG=1\r\nBMP=0\r\nMOV=1\r\nAVI=1\r\nMP4=1\r\n3G2=0\r\nSearch=1\r\nChecked=1\r\nDouble=0\r\n");
}

// Keys are written one by one in order, so Read is already saved when Write throws, and no key
// after Write reaches the file.
TEST(Settings, SaveStopsAtTheFailingKey) {
  TempDir dir;
  std::string ini = SettingsPath(dir.path());
  WriteFile(ini, "[DIR]\r\nRead=/old\r\n");
  Settings s;
  s.read = "/new";
  s.write = "/\xF0\x9F\x98\x80";  // no CP932 form: this write fails
  EXPECT_THROW(SaveSettings(ini, s), PlatformError);
  EXPECT_EQ(ReadFile(ini), "[DIR]\r\nRead=/new\r\n");
}

TEST(Settings, DateBasisRule) {
  // A set holding only JPEG, or no type at all, keeps the chosen basis; any one of the other five
  // types forces FileDate.
  EXPECT_EQ(EffectiveDateBasis({true, false, false, false, false, false}, DateBasis::CaptureDate), DateBasis::CaptureDate);
  EXPECT_EQ(EffectiveDateBasis({false, false, false, false, false, false}, DateBasis::CaptureDate), DateBasis::CaptureDate);
  EXPECT_EQ(EffectiveDateBasis({true, false, false, false, false, false}, DateBasis::FileDate), DateBasis::FileDate);
  for (int i = 1; i < 6; ++i) {
    FileTypeSet types{};
    types.Set(i, true);
    EXPECT_EQ(EffectiveDateBasis(types, DateBasis::CaptureDate), DateBasis::FileDate) << i;
  }
}

}  // namespace
}  // namespace orimo
