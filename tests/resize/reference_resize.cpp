/*
 * Builds the expected bytes of a resize: decodes the whole source, gives each target pixel the
 * source pixel at (x·srcW/W, y·srcH/H) rounded down, and encodes the result at quality 90.
 */
#include "tests/resize/reference_resize.h"

#include "jpeg/jpeg_codec.h"

namespace orimo::test {

std::string ReferenceResize(const std::string& path, int width, int height) {
  RgbImage source = DecodeJpegFile(path);
  RgbImage target;
  target.width = width;
  target.height = height;
  target.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Products are taken in long long to keep them within range. For example, 400 to 320 maps
    // target x 319 to source x 398.
    long long sy = static_cast<long long>(y) * source.height / height;
    for (int x = 0; x < width; ++x) {
      long long sx = static_cast<long long>(x) * source.width / width;
      for (int c = 0; c < 3; ++c)
        target.pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
            source.pixels[(static_cast<std::size_t>(sy) * source.width + sx) * 3 + c];
    }
  }
  return EncodeJpeg(target, 90);
}

}  // namespace orimo::test
