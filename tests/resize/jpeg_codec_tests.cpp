/*
 * Tests the JPEG codec wrapper: whole-file decoding to packed RGB for each colour coding the
 * fixtures can write, the error text raised for each way a file can fail, the row reader's
 * recovery after a failed open and after a half-read file, and the encoder's output at a given
 * quality. Each case writes a fixture into a temporary folder, reads it back, and compares pixels
 * within a small tolerance or compares the file's markers with the expected values.
 */
#include "jpeg/jpeg_codec.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <jerror.h>

#include "platform/error.h"
#include "tests/resize/jpeg_fixtures.h"
#include "tests/support/temp_dir.h"

namespace orimo {
namespace {

using test::EncodeFixture;
using test::FixtureFormat;
using test::TempDir;
using test::ReadFile;
using test::WriteFile;

// Returns the message of the PlatformError that decoding throws, or a fixed marker text when
// decoding succeeds, so each expectation compares one string; any other exception type passes
// through and fails the test.
std::string ErrorOf(const std::string& path) {
  try {
    DecodeJpegFile(path);
  } catch (const PlatformError& e) {
    return e.what();
  }
  return "(no error)";
}

// The message expected when libjpeg stops with an error: the fixed prefix followed by the numeric
// code from jerror.h.
std::string CodecError(int code) { return "JPEG エラー #" + std::to_string(code); }

TEST(DecodeJpegFile, EveryColourKindComesOutAsRgb) {
  struct Case {
    const char* name;
    FixtureFormat::Kind kind;
    std::vector<unsigned char> sample;  // one pixel as stored
    int r, g, b;
  };
  // The expected colours equal each inverted ink times the inverted black over 255: for Adobe
  // CMYK, 200×128/255 ≈ 100, 100×128/255 ≈ 50 and 255×128/255 = 128. Plain CMYK stores 255 minus
  // those inks, so it expects the same colour.
  const Case kCases[] = {
      {"4:4:4", FixtureFormat::Rgb444, {200, 100, 30}, 200, 100, 30},
      {"4:2:0", FixtureFormat::Rgb420, {200, 100, 30}, 200, 100, 30},
      {"progressive", FixtureFormat::Progressive420, {200, 100, 30}, 200, 100, 30},
      {"greyscale", FixtureFormat::Grey, {100}, 100, 100, 100},
      // Adobe CMYK holds inverted inks: 255 is no ink.
      {"Adobe CMYK", FixtureFormat::CmykAdobe, {200, 100, 255, 128}, 100, 50, 128},
      {"plain CMYK", FixtureFormat::CmykPlain, {55, 155, 0, 127}, 100, 50, 128},
      // YCCK (always with the Adobe marker): the codec gives back the inverted inks.
      {"YCCK", FixtureFormat::Ycck, {200, 100, 255, 128}, 100, 50, 128},
  };
  TempDir dir;
  for (const Case& row : kCases) {
    SCOPED_TRACE(row.name);
    const int w = 40, h = 24;
    std::vector<unsigned char> samples;
    // Repeats the one stored sample for every pixel, so the whole picture should decode to a
    // single colour.
    for (int i = 0; i < w * h; ++i) samples.insert(samples.end(), row.sample.begin(), row.sample.end());
    WriteFile(dir / "p.jpg", EncodeFixture(w, h, samples, {row.kind, 95}));
    RgbImage image = DecodeJpegFile(dir / "p.jpg");
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(w * h * 3));
    // Checks every 37th pixel, which spreads the checks across the rows and columns of the 40×24
    // picture; the tolerance of 3 allows for coding loss at quality 95.
    for (int i = 0; i < w * h; i += 37) {
      EXPECT_NEAR(image.pixels[i * 3 + 0], row.r, 3) << "pixel " << i;
      EXPECT_NEAR(image.pixels[i * 3 + 1], row.g, 3) << "pixel " << i;
      EXPECT_NEAR(image.pixels[i * 3 + 2], row.b, 3) << "pixel " << i;
    }
  }
}

TEST(DecodeJpegFile, ReportsWhatWentWrong) {
  TempDir dir;
  std::string good = EncodeFixture(16, 16, std::vector<unsigned char>(16 * 16 * 3, 90), {});
  WriteFile(dir / "empty.jpg", "");
  WriteFile(dir / "text.jpg", "not a picture at all");
  // The first two bytes of a valid file followed by two more bytes: the file starts correctly but
  // holds no frame, which libjpeg reports as JERR_NO_IMAGE.
  WriteFile(dir / "header.jpg", good.substr(0, 2) + std::string("\xFF\xD9", 2));
  // A folder with a JPEG name must fail to open in the same way as a missing file.
  test::MakeDirs(dir / "folder.jpg");

  // Files that cannot be opened give the message that carries the path; files that open but are
  // not valid JPEG data give the codec's numbered error instead.
  EXPECT_EQ(ErrorOf(dir / "missing.jpg"), "ファイル " + (dir / "missing.jpg") + " は開けません");
  EXPECT_EQ(ErrorOf(dir / "folder.jpg"), "ファイル " + (dir / "folder.jpg") + " は開けません");
  EXPECT_EQ(ErrorOf(dir / "empty.jpg"), CodecError(JERR_INPUT_EMPTY));
  EXPECT_EQ(ErrorOf(dir / "text.jpg"), CodecError(JERR_NO_SOI));
  EXPECT_EQ(ErrorOf(dir / "header.jpg"), CodecError(JERR_NO_IMAGE));
}

TEST(JpegRowReader, CarriesOnAfterAFailedFile) {
  TempDir dir;
  WriteFile(dir / "bad.jpg", "garbage");
  WriteFile(dir / "good.jpg", EncodeFixture(48, 32, std::vector<unsigned char>(48 * 32 * 3, 120), {}));
  JpegRowReader reader;
  // A failed Open must leave the reader usable, so the next Open on the same object works.
  EXPECT_THROW(reader.Open(dir / "bad.jpg"), PlatformError);
  reader.Open(dir / "good.jpg");
  ASSERT_EQ(reader.Width(), 48);
  std::vector<unsigned char> row(48 * 3);
  reader.ReadRow(row.data());
  reader.SkipRows(20);
  // Row 0 was read and 20 rows were skipped, so NextRow counts reads and skips alike: 1 + 20 = 21.
  EXPECT_EQ(reader.NextRow(), 21);
  // Left half-read: the next Open starts cleanly.
  reader.Open(dir / "good.jpg");
  // Reads all 32 rows of the reopened file; the flat fill of 120 must come back within 2 on the
  // last row.
  for (int y = 0; y < 32; ++y) reader.ReadRow(row.data());
  EXPECT_NEAR(row[0], 120, 2);
  reader.Close();
}

TEST(EncodeJpeg, BaselineJfifAtQualityNinety) {
  TempDir dir;
  WriteFile(dir / "o.jpg", EncodeJpeg(test::PhotoLike(50, 30, 1), 90));
  test::JpegMarkers m = test::InspectJpeg(ReadFile(dir / "o.jpg"));
  EXPECT_TRUE(m.jfif);
  EXPECT_FALSE(m.exif);
  // Expects a baseline frame with three components and the libjpeg luminance table for quality 90,
  // and no EXIF block.
  EXPECT_EQ(m.frameMarker, 0xC0);
  EXPECT_EQ(m.components, 3);
  EXPECT_EQ(m.width, 50);
  EXPECT_EQ(m.height, 30);
  EXPECT_EQ(m.luminanceTable, test::LuminanceTableForQuality(90));
  // A round trip through the decoder keeps the 50×30 size.
  RgbImage back = DecodeJpegFile(dir / "o.jpg");
  EXPECT_EQ(back.width, 50);
  EXPECT_EQ(back.height, 30);
}

}  // namespace
}  // namespace orimo
