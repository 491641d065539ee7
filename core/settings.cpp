/*
 * Reads and writes Orimo.ini through the profile calls: four DIR folder keys and the OPT option
 * keys. LoadSettings starts from the Settings defaults and replaces a value only when its key
 * reads as present, decoding on/off, size and date-basis keys by separate rules. Saving writes the
 * same keys back in load order, leaving ModSize to WriteModSize.
 */
#include "core/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>

#include "platform/ini_profile.h"

namespace orimo {

std::string SettingsPath(const std::string& baseDir) { return baseDir + "/" + kSettingsFileName; }

bool ReadSettingsKey(const std::string& iniPath, const char* section, const char* key, std::string& value) {
  // Asking with "eof" as the default lets a missing key be told apart; a stored "eof" or an empty
  // value counts as missing too.
  value = IniProfile::ReadString(iniPath, section, key, "eof");
  return !(value == "eof" || value.empty());
}

bool DecodeOnOff(bool present, const std::string& text, bool whenAbsent) {
  return present ? text == "0" : whenAbsent;
}

int DecodeModSize(bool present, const std::string& text) {
  if (!present) return 1;
  // The platform's 32-bit decimal conversion: one optional sign, digits, nothing around them. A
  // value outside the 32-bit range is no integer, like any other text that is none.
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // A sign with no digit after it, or a leading space, is no integer: "-" and " 3" both give 1.
  if (digits.empty() || digits.front() < '0' || digits.front() > '9') return 1;
  std::int64_t magnitude = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // Trailing text such as "3x" gives 1; reading into 64 bits lets a value just past the 32-bit
  // range reach the range check below.
  if (ec != std::errc() || end != digits.data() + digits.size()) return 1;
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) return 1;
  // An integer in range is clamped: "-7" gives -1, "12" gives 4, "3" stays 3.
  return static_cast<int>(std::clamp<std::int64_t>(value, -1, 4));
}

DateBasis DecodeSearch(bool present, const std::string& text) {
  // Only "0" means capture date; any other present text means file date.
  return !present || text == "0" ? DateBasis::CaptureDate : DateBasis::FileDate;
}

Settings LoadSettings(const std::string& iniPath) {
  Settings s;
  std::string v;
  const std::pair<const char*, std::string*> folders[] = {
      {"Read", &s.read}, {"Write", &s.write}, {"ModRead", &s.modRead}, {"ModWrite", &s.modWrite}};
  for (auto [key, target] : folders)
    if (ReadSettingsKey(iniPath, "DIR", key, v)) *target = v;
  for (std::size_t i = 0; i < kTypeKeys.size(); ++i) {
    bool present = ReadSettingsKey(iniPath, "OPT", kTypeKeys[i], v);
    // Only JPEG defaults to ticked when its key is absent.
    s.options.types.Set(i, DecodeOnOff(present, v, i == 0));
  }
  bool present = ReadSettingsKey(iniPath, "OPT", "ModSize", v);
  s.options.sizePreset = DecodeModSize(present, v);
  present = ReadSettingsKey(iniPath, "OPT", "Search", v);
  s.options.dateBasis = DecodeSearch(present, v);
  present = ReadSettingsKey(iniPath, "OPT", "Checked", v);
  s.options.markOrganised = DecodeOnOff(present, v, true);
  present = ReadSettingsKey(iniPath, "OPT", "Double", v);
  s.options.markDuplicates = DecodeOnOff(present, v, true);
  return s;
}

void WriteFolderSetting(const std::string& iniPath, const char* key, const std::string& folder) {
  IniProfile::WriteString(iniPath, "DIR", key, folder);
}

void WriteModSize(const std::string& iniPath, int index) {
  IniProfile::WriteString(iniPath, "OPT", "ModSize", std::to_string(index));
}

void SaveSettings(const std::string& iniPath, const Settings& s) {
  WriteFolderSetting(iniPath, "Read", s.read);
  WriteFolderSetting(iniPath, "Write", s.write);
  WriteFolderSetting(iniPath, "ModRead", s.modRead);
  WriteFolderSetting(iniPath, "ModWrite", s.modWrite);
  // True is stored "0", matching DecodeOnOff, which reads only "0" as on.
  auto onOff = [](bool on) { return std::string(on ? "0" : "1"); };
  for (std::size_t i = 0; i < kTypeKeys.size(); ++i)
    IniProfile::WriteString(iniPath, "OPT", kTypeKeys[i], onOff(s.options.types[i]));
  // Search is not inverted: capture date, item 0, is stored "0".
  IniProfile::WriteString(iniPath, "OPT", "Search", s.options.dateBasis == DateBasis::CaptureDate ? "0" : "1");
  IniProfile::WriteString(iniPath, "OPT", "Checked", onOff(s.options.markOrganised));
  IniProfile::WriteString(iniPath, "OPT", "Double", onOff(s.options.markDuplicates));
}

}  // namespace orimo
