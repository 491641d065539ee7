#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>

#include "core/file_types.h"

namespace orimo {

// A set of the six file types, by their place in the file-type table.
class FileTypeSet {
 public:
  constexpr FileTypeSet() = default;
  // The types ticked, in table order: {true, false, …} is JPEG alone.
  constexpr FileTypeSet(std::initializer_list<bool> ticked) {
    std::size_t i = 0;
    for (bool on : ticked)
      if (i < kFileTypes.size()) on_[i++] = on;
  }
  constexpr bool operator[](std::size_t type) const { return on_[type]; }
  constexpr void Set(std::size_t type, bool on) { on_[type] = on; }
  constexpr bool operator==(const FileTypeSet&) const = default;

 private:
  std::array<bool, kFileTypes.size()> on_{};
};

// Where a copy's date name comes from.
enum class DateBasis { CaptureDate = 0, FileDate = 1 };  // the items of the basis group

// The date-basis rule: any type but JPEG holds the basis at the file date.
constexpr bool ForcesFileDate(const FileTypeSet& types) {
  for (std::size_t i = 1; i < kFileTypes.size(); ++i)
    if (types[i]) return true;
  return false;
}
constexpr DateBasis EffectiveDateBasis(const FileTypeSet& types, DateBasis chosen) {
  return ForcesFileDate(types) ? DateBasis::FileDate : chosen;
}

// The resize size presets, by index; any other index (-1: none selected) gives the fallback.
struct ResizePreset {
  const char* caption;  // the item of the size group
  int width, height;
};
inline constexpr std::array<ResizePreset, 5> kResizePresets = {{
    {" 320 x 240", 320, 240},
    {" 640 x 480", 640, 480},
    {" 800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
    {"1280 x 960", 1280, 960},
}};
inline constexpr ResizePreset kFallbackPreset = {"", 800, 600};
constexpr const ResizePreset& PresetFor(int index) {
  return index >= 0 && index < static_cast<int>(kResizePresets.size()) ? kResizePresets[static_cast<std::size_t>(index)]
                                                                        : kFallbackPreset;
}

// The options the runs read: what the window's option controls show, what Orimo.ini keeps and
// what orimo-cli takes from its arguments.
struct Options {
  FileTypeSet types = {true, false, false, false, false, false};
  DateBasis dateBasis = DateBasis::CaptureDate;
  bool markOrganised = true;   // "@"
  bool markDuplicates = true;  // "x2"
  int sizePreset = 2;          // index into kResizePresets, -1 for none
};

}  // namespace orimo
