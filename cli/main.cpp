// orimo-cli: the organise, resize and mark commands of the window, run from a terminal. Every
// rule lives in the same libraries the window uses; this file reads arguments (with CLI11),
// hands them to a command and turns the command's result into output and an exit code.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli_host.h"
#include "core/file_types.h"
#include "core/messages.h"
#include "core/options.h"
#include "core/settings.h"
#include "maintenance/marks.h"
#include "organise/copies.h"
#include "organise/exif_reader.h"
#include "organise/organise_run.h"
#include "platform/files.h"
#include "resize/resize_run.h"

namespace orimo::cli {
namespace {

// Exit code for usage errors and for refused folder settings; ExitOfRefusal hands it back, and
// Main returns it on any parse or UsageError failure.
constexpr int kUsage = 2;

// Printed on standard error with exit 2 when no argument is given, and on standard output with
// exit 0 for a bare -h or --help.
const char* const kMainHelp =
    "usage: orimo-cli COMMAND [OPTIONS]\n"
    "commands:\n"
    "  exif FILE...            the capture date of each file: FILE<TAB>OK<TAB>NAME or FILE<TAB>FAIL<TAB>STAGE\n"
    "  organise                copy files into month folders under their date names\n"
    "  resize                  resize every JPEG of a folder to a preset size\n"
    "  delete-marked           delete the files marked \"@\" or \"x2\"\n"
    "  restore-marked          take the marks \"@\" or \"x2\" off again\n"
    "  verify                  tell where an identical copy of each marked file is\n"
    "Options not given come from Orimo.ini in the base directory (never written).\n"
    "COMMAND --help tells each command's options.\n";

// Shown when "-h" or "--help" appears anywhere among exif's words, because exif takes every word
// after it as a file name and has no help flag of its own.
const char* const kExifHelp = "usage: orimo-cli exif FILE...\n";

// The option list here must follow the options Main registers on the organise subcommand, since
// CLI11's own help is switched off.
const char* const kOrganiseHelp =
    "usage: orimo-cli organise [OPTIONS]\n"
    "  --base DIR            base directory: Orimo.ini, Log.txt, ExifNG, Recheck (default: .)\n"
    "  --from DIR --to DIR   source and destination folders\n"
    "  --types LIST          jpeg,bmp,mov,avi,mp4,3g2 (any non-JPEG type forces --basis mtime)\n"
    "  --basis exif|mtime    capture date or file modification time\n"
    "  --mark | --no-mark    mark organised sources with \"@\"\n"
    "  --dup-mark | --no-dup-mark   mark clashing sources with \"x2\"\n"
    "  --on-clash ask|abort|skip|always|recheck|overwrite\n"
    "  --on-clash identical=ANSWER,different=ANSWER\n"
    "                        decide by content: one answer when the file under the date name holds\n"
    "                        the same bytes, one when it differs or cannot be read (a missing one asks)\n"
    "  --on-unreadable ask|abort|skip|always|exifng\n"
    "  --dry-run             print what would happen; change and log nothing\n"
    "exit: 0 every entry organised, 1 some were not, 2 usage or folder settings error\n";

// The sizes are the window's presets.
std::string ResizeHelp() {
  // Builds the size list from kResizePresets with a comma only before entries after the first,
  // e.g. "0 WxH, 1 WxH" for two presets.
  std::string sizes;
  for (std::size_t i = 0; i < kResizePresets.size(); ++i)
    sizes += (i ? ", " : "") + std::to_string(i) + " " + std::to_string(kResizePresets[i].width) + "x" +
             std::to_string(kResizePresets[i].height);
  return "usage: orimo-cli resize [--base DIR] [--from DIR] [--to DIR] [--size 0..4]\n"
         "  sizes: " + sizes + " (default: Orimo.ini's ModSize, else 1)\n"
         "exit: 0 done, 1 a file could not be converted, 2 usage or folder settings error\n";
}

// Shared by delete-marked and restore-marked; Main prints it for either command's -h.
const char* const kMarkHelp =
    "usage: orimo-cli delete-marked --mark @|x2 [--base DIR] [--from DIR] [--to DIR] [--types LIST] [--yes]\n"
    "                 [--even-unique]\n"
    "       orimo-cli restore-marked --mark @|x2 [--base DIR] [--from DIR] [--types LIST]\n"
    "  delete-marked asks for confirmation on a terminal and needs --yes without one\n"
    "  --mark x2 keeps each file that has no identical copy under its date name in the destination\n"
    "  (--to) or in Recheck, and names it; --even-unique deletes those too\n"
    "exit: 0 done, 1 some entry failed or was kept, 2 usage or folder settings error\n";

// The three place words printed by Verify come from PlaceName below.
const char* const kVerifyHelp =
    "usage: orimo-cli verify [--from SRC] [--to DST] [--base DIR] [--types LIST]\n"
    "  for every file marked \"@\" or \"x2\" in SRC, where a copy with the same bytes is:\n"
    "  FILE<TAB>destination<TAB>COPY  its date name in DST (capture date or modification time)\n"
    "  FILE<TAB>recheck<TAB>COPY      its date name in Recheck under the base directory\n"
    "  FILE<TAB>exifng<TAB>COPY       <stage>_<its name without the mark> in ExifNG\n"
    "  FILE<TAB>none                  no identical copy in any of them\n"
    "exit: 0 every marked file has a copy, 1 some have none, 2 usage or folder settings error\n";

// Thrown by the parsing helpers and commands; Main catches it, prints "orimo-cli: " and the text
// on standard error and exits with kUsage.
struct UsageError {
  std::string text;
};

// Splits a comma list and sets one bit per named type; an unknown item throws, and a type named
// twice just sets its bit again.
FileTypeSet ParseTypes(const std::string& list) {
  FileTypeSet types{};
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    bool found = false;
    for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
      // EndsWithNoCase together with equal length amounts to a whole-name match ignoring case:
      // "JPEG" matches "jpeg", "xjpeg" does not.
      if (EndsWithNoCase(item, kFileTypes[i].name) && item.size() == std::string(kFileTypes[i].name).size()) {
        types.Set(i, true);
        found = true;
      }
    }
    // Any item matching no type rejects the whole list, so no partial set reaches the command.
    if (!found) throw UsageError{"--types: unknown type \"" + item + "\""};
  }
  return types;
}

// The numbers are the codes of the duplicate prompt's buttons in CliHost::ShowDuplicatePrompt, in
// the same order; kAsk means the terminal is asked.
const std::map<std::string, int> kClashAnswers = {{"ask", kAsk},    {"abort", 0},   {"skip", 1},
                                                  {"always", 2},    {"recheck", 3}, {"overwrite", 4}};
// Same scheme for the unreadable-date prompt, whose fourth code 3 copies into ExifNG.
const std::map<std::string, int> kUnreadableAnswers = {
    {"ask", kAsk}, {"abort", 0}, {"skip", 1}, {"always", 2}, {"exifng", 3}};

// The match is exact and case-sensitive; the option name serves only the error text.
int ParseAnswer(const std::string& option, const std::string& value, const std::map<std::string, int>& table) {
  auto it = table.find(value);
  if (it == table.end()) throw UsageError{option + ": unknown answer \"" + value + "\""};
  return it->second;
}

// A side not named in "identical=...,different=..." keeps kAsk.
struct ClashAnswers {
  int identical = kAsk, different = kAsk;
};

// "ANSWER" for every clash, or "identical=ANSWER,different=ANSWER" by content.
ClashAnswers ParseClashAnswers(const std::string& value) {
  // Without '=' the one answer covers both sides: "skip" gives {1, 1}.
  if (value.find('=') == std::string::npos) {
    const int answer = ParseAnswer("--on-clash", value, kClashAnswers);
    return {answer, answer};
  }
  // Each comma item sets one side and a repeated key keeps the last value: "identical=skip" gives
  // {1, kAsk}.
  ClashAnswers answers;
  std::stringstream in(value);
  std::string item;
  while (std::getline(in, item, ',')) {
    const auto equals = item.find('=');
    const std::string key = item.substr(0, equals);
    // An item without '=' is refused here, so a mix such as "skip,different=abort" throws on
    // "skip".
    if (equals == std::string::npos || (key != "identical" && key != "different"))
      throw UsageError{"--on-clash: identical=ANSWER,different=ANSWER, not \"" + item + "\""};
    (key == "identical" ? answers.identical : answers.different) =
        ParseAnswer("--on-clash " + key, item.substr(equals + 1), kClashAnswers);
  }
  return answers;
}

// What every folder command shares: the base directory, Orimo.ini and the folder options.
struct Common {
  // Defaults to the working directory at construction, so --base only overrides it.
  std::string base = CurrentDirectory();
  // Left empty when not given, so each command falls back to the folders stored in Orimo.ini.
  std::optional<std::string> from, to;
  std::string types;
  bool help = false;

  // restore-marked is given no --to; every command gets its own -h because Main turns off CLI11's
  // help flags.
  void AddTo(CLI::App& command, bool withTo) {
    command.add_option("--base", base);
    command.add_option("--from", from);
    if (withTo) command.add_option("--to", to);
    command.add_option("--types", types);
    command.add_flag("-h,--help", help);
  }
  // An empty string, given or defaulted, keeps the types from Orimo.ini.
  FileTypeSet Types(const FileTypeSet& fromSettings) const { return types.empty() ? fromSettings : ParseTypes(types); }
};

// The notices a run gave: on standard error when the command could not run with the folders
// it was given (a usage error for a script), else on standard output.
void PrintNotices(const CliHost& host, Outcome outcome) {
  // Only the two folder refusals send notices to standard error, matching the kUsage exit
  // ExitOfRefusal gives them.
  const bool refused = outcome == Outcome::FoldersNotValid || outcome == Outcome::SameFolder;
  for (const std::string& text : host.notices) (refused ? std::cerr : std::cout) << text << "\n";
}

// Returns -1 for any outcome that is not a refusal; callers go on only when the result is
// negative.
int ExitOfRefusal(Outcome outcome) {
  return outcome == Outcome::FoldersNotValid || outcome == Outcome::SameFolder ? kUsage : -1;
}

// Used only for dry runs; events other than these four print nothing.
void PrintEntry(const OrganiseEntry& e) {
  switch (e.event) {
    case OrganiseEvent::PassedMarked: std::cout << "skip " << e.source << " (marked)\n"; break;
    case OrganiseEvent::Copied: std::cout << "copy " << e.source << " -> " << e.detail << "\n"; break;
    case OrganiseEvent::Clash: std::cout << "clash " << e.source << " -> " << e.detail << "\n"; break;
    case OrganiseEvent::Unreadable: std::cout << "unreadable " << e.source << " stage " << e.detail << "\n"; break;
    default: break;
  }
}

// Always exits 0 once files are given: a failed read is reported on its own FAIL line with the
// stage, not by the exit code.
int Exif(const std::vector<std::string>& files) {
  if (files.empty()) throw UsageError{"exif needs at least one FILE"};
  for (const auto& file : files) {
    CaptureDate date = ReadCaptureDate(file);
    if (date.ok)
      std::cout << file << "\tOK\t" << date.dateName << "\n";
    else
      std::cout << file << "\tFAIL\t" << date.stage << "\n";
  }
  return 0;
}

// mark and dupMark stay empty when neither flag is given, so the Orimo.ini value applies; an empty
// basis does the same for the date basis.
struct OrganiseArgs {
  Common common;
  std::string basis, onClash = "ask", onUnreadable = "ask";
  std::optional<bool> mark, dupMark;
  bool dryRun = false;
};

// All argument checks run before Orimo.ini is read or a host is built, so a bad value leaves
// nothing behind.
int Organise(const OrganiseArgs& a) {
  if (!a.basis.empty() && a.basis != "exif" && a.basis != "mtime") throw UsageError{"--basis: exif or mtime"};
  const ClashAnswers onClash = ParseClashAnswers(a.onClash);
  const int onUnreadable = ParseAnswer("--on-unreadable", a.onUnreadable, kUnreadableAnswers);
  // Asking needs someone to ask; a script must say what to answer.
  if (!a.dryRun && !CliHost::Interactive()) {
    if (onClash.identical == kAsk || onClash.different == kAsk)
      throw UsageError{"no terminal to ask on: give --on-clash"};
    if (onUnreadable == kAsk) throw UsageError{"no terminal to ask on: give --on-unreadable"};
  }
  // Orimo.ini is only read here; values given on the command line override it field by field
  // below.
  const Settings settings = LoadSettings(SettingsPath(a.common.base));
  CliHost host(a.common.base, a.dryRun);
  host.folders[FolderPanel::OrganiseSource] = a.common.from.value_or(settings.read);
  host.folders[FolderPanel::OrganiseDestination] = a.common.to.value_or(settings.write);
  // The whole options block is copied first, then types, basis and marks are overwritten; types
  // must be set before EffectiveDateBasis sees them.
  host.options = settings.options;
  host.options.types = a.common.Types(settings.options.types);
  const DateBasis chosen = a.basis.empty() ? settings.options.dateBasis
                                           : a.basis == "exif" ? DateBasis::CaptureDate : DateBasis::FileDate;
  // With the types set above, a non-JPEG type makes this the file modification time whatever was
  // chosen, as the help text states.
  host.options.dateBasis = EffectiveDateBasis(host.options.types, chosen);
  host.options.markOrganised = a.mark.value_or(settings.options.markOrganised);
  host.options.markDuplicates = a.dupMark.value_or(settings.options.markDuplicates);
  host.onClashIdentical = onClash.identical;
  host.onClashDifferent = onClash.different;
  host.onUnreadable = onUnreadable;

  // The dry-run flag goes to the command, while the host already swaps in DryRunFiles so nothing
  // on disk changes.
  const OrganiseResult result = OrganiseCommand(host, a.dryRun);
  // Entry lines come before notices and the summary, so a script reads the plan first.
  if (a.dryRun)
    for (const OrganiseEntry& e : result.tally.entries) PrintEntry(e);
  PrintNotices(host, result.outcome);
  // A refusal exits before the tally, which the command did not fill.
  if (int refused = ExitOfRefusal(result.outcome); refused >= 0) return refused;
  const OrganiseTally& t = result.tally;
  std::cout << (a.dryRun ? "would copy " : "copied ") << t.copied << ", marked " << t.marked << ", clashes "
            << t.clashes << ", unreadable " << t.unreadable << ", to side folders " << t.toSideFolder << "\n";
  // Exit 1 as soon as one entry was not organised, even when others were copied.
  return t.notOrganised > 0 ? 1 : 0;
}

// Only a single digit 0 to 4 passes, so "10" fails on length and "5" on range; empty means the
// Orimo.ini preset.
int Resize(const Common& common, const std::string& size) {
  if (!size.empty() && (size.size() != 1 || size[0] < '0' || size[0] > '4')) throw UsageError{"--size: 0 to 4"};
  const Settings settings = LoadSettings(SettingsPath(common.base));
  // Resize has no dry run, so the host always logs to the base directory.
  CliHost host(common.base, false);
  host.folders[FolderPanel::ResizeSource] = common.from.value_or(settings.modRead);
  host.folders[FolderPanel::ResizeDestination] = common.to.value_or(settings.modWrite);
  // Digit to number by character offset: '3' - '0' gives preset 3.
  host.options.sizePreset = size.empty() ? settings.options.sizePreset : size[0] - '0';

  const ResizeResult result = ResizeCommand(host);
  PrintNotices(host, result.outcome);
  if (int refused = ExitOfRefusal(result.outcome); refused >= 0) return refused;
  // Any outcome other than a refusal or StoppedByError exits 0.
  if (result.outcome != Outcome::StoppedByError) return 0;
  // The error names the file it belongs to, or is told with it.
  const std::string& file = result.tally.failedFile;
  // The file is put in front only when the error text does not already contain it, so it is never
  // printed twice.
  if (!file.empty() && result.error.find(file) == std::string::npos) std::cerr << file << ": ";
  std::cerr << result.error << "\n";
  return 1;
}

// remove true deletes marked files, false takes the marks off; the mark word and flag combinations
// are checked before any settings are read.
int Marks(const Common& common, const std::string& markText, bool yes, bool evenUnique, bool remove) {
  if (markText.empty()) throw UsageError{"--mark @ or --mark x2 is needed"};
  if (markText != "@" && markText != "x2") throw UsageError{"--mark: @ or x2"};
  const Mark mark = markText == "@" ? Mark::Organised : Mark::Duplicate;
  if (evenUnique && mark != Mark::Duplicate) throw UsageError{"--even-unique: only with --mark x2"};
  // Only the delete asks for confirmation, so only it needs a terminal or --yes.
  if (remove && !yes && !CliHost::Interactive()) throw UsageError{"no terminal to confirm on: give --yes"};
  const Settings settings = LoadSettings(SettingsPath(common.base));
  CliHost host(common.base, false);
  // Both commands read the marked files from the organise source folder.
  host.folders[FolderPanel::OrganiseSource] = common.from.value_or(settings.read);
  // Where the "x2" delete looks for the copies.
  host.folders[FolderPanel::OrganiseDestination] = common.to.value_or(settings.write);
  host.options.types = common.Types(settings.options.types);
  host.assumeYes = yes;
  host.evenUnique = evenUnique;

  // assumeYes and evenUnique set on the host above answer the command's confirmation questions.
  const MarksResult result = remove ? DeleteMarkedCommand(host, mark) : RestoreMarkedCommand(host, mark);
  PrintNotices(host, result.outcome);
  if (int refused = ExitOfRefusal(result.outcome); refused >= 0) return refused;
  for (const std::string& path : result.tally.keptFiles)
    std::cout << "kept " << path << ": no identical copy in the destination or Recheck (--even-unique deletes it)\n";
  // Kept files, listed above, count as a failure for the exit code, like entries that failed.
  return result.tally.failed > 0 || result.tally.kept > 0 ? 1 : 0;
}

// The trailing empty string covers only a value outside the three named places.
const char* PlaceName(CopyPlace place) {
  switch (place) {
    case CopyPlace::Destination: return "destination";
    case CopyPlace::Recheck: return "recheck";
    case CopyPlace::ExifNG: return "exifng";
  }
  return "";
}

// Works without a host or command: it checks the folders itself and, like a refused command,
// prints on standard error and exits 2.
int Verify(const Common& common) {
  const Settings settings = LoadSettings(SettingsPath(common.base));
  const std::string from = common.from.value_or(settings.read);
  const std::string to = common.to.value_or(settings.write);
  if (!IsDirectory(from) || !IsDirectory(to)) {
    std::cerr << messages::kBadFolders << "\n";
    return kUsage;
  }
  const FileTypeSet types = common.Types(settings.options.types);
  // The extension field starts empty and is filled in per type in the loop below.
  CopySearch where{to, common.base, "", true};
  int with = 0, without = 0;
  for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
    if (!types[i]) continue;
    where.extension = kFileTypes[i].extension;
    // Each chosen type is searched twice, once for each mark, since marked names end in the
    // extension followed by the mark.
    for (const char* mark : {kOrganisedMark, kDuplicateMark}) {
      const std::string pattern = SearchPattern(from, std::string(kFileTypes[i].extension) + mark);
      for (const std::string& name : ListMatching(pattern).value_or(std::vector<std::string>{})) {
        const std::string path = from + "/" + name;
        if (!FileSize(path)) continue;  // a folder named like a marked file holds no photo
        // Drops the mark from the end of the name to get the name the file had before marking.
        const std::string original = name.substr(0, name.size() - std::string(mark).size());
        if (const std::optional<CopyLocation> copy = FindIdenticalCopy(path, original, where)) {
          std::cout << path << "\t" << PlaceName(copy->place) << "\t" << copy->path << "\n";
          ++with;
        } else {
          std::cout << path << "\tnone\n";
          ++without;
        }
      }
    }
  }
  std::cout << "with an identical copy " << with << ", without " << without << "\n";
  // Exit 1 when at least one marked file has no identical copy anywhere.
  return without > 0 ? 1 : 0;
}

int Main(int argc, char** argv) {
  // No command at all is a usage error, unlike an explicit -h.
  if (argc < 2) {
    std::cerr << kMainHelp;
    return kUsage;
  }
  CLI::App app{"orimo-cli"};
  app.set_help_flag();  // the help texts are the program's own
  // An option given twice takes its last value, as a script that adds to a command line expects.
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  bool help = false;
  // Top-level help only; it is read after no subcommand has claimed the run.
  app.add_flag("-h,--help", help);
  // At most one subcommand per run; none is allowed so that a bare -h still parses.
  app.require_subcommand(0, 1);

  // exif takes whatever follows as file names, "-x.jpg" included.
  CLI::App* exif = app.add_subcommand("exif");
  exif->set_help_flag();
  exif->allow_extras();
  // prefix_command leaves every word after exif unparsed for remaining(), so file names starting
  // with a dash pass through.
  exif->prefix_command();

  OrganiseArgs organise;
  CLI::App* organiseCommand = app.add_subcommand("organise");
  organiseCommand->alias("organize");
  organiseCommand->set_help_flag();
  organise.common.AddTo(*organiseCommand, true);
  organiseCommand->add_option("--basis", organise.basis);
  // Callbacks set the optional only when a flag appears, keeping "not given" apart from false.
  organiseCommand->add_flag_callback("--mark", [&] { organise.mark = true; });
  organiseCommand->add_flag_callback("--no-mark", [&] { organise.mark = false; });
  organiseCommand->add_flag_callback("--dup-mark", [&] { organise.dupMark = true; });
  organiseCommand->add_flag_callback("--no-dup-mark", [&] { organise.dupMark = false; });
  organiseCommand->add_option("--on-clash", organise.onClash);
  organiseCommand->add_option("--on-unreadable", organise.onUnreadable);
  organiseCommand->add_flag("--dry-run", organise.dryRun);

  Common resize;
  std::string size;
  CLI::App* resizeCommand = app.add_subcommand("resize");
  resizeCommand->set_help_flag();
  resize.AddTo(*resizeCommand, true);
  resizeCommand->add_option("--size", size);

  // Index 0 is delete-marked and index 1 restore-marked; each keeps its own variables because each
  // subcommand binds its own options.
  Common marks[2];
  std::string markText[2];
  bool yes[2] = {false, false};
  bool evenUnique = false;
  CLI::App* markCommands[2];
  for (int i = 0; i < 2; ++i) {
    markCommands[i] = app.add_subcommand(i == 0 ? "delete-marked" : "restore-marked");
    markCommands[i]->set_help_flag();
    marks[i].AddTo(*markCommands[i], i == 0);  // the delete looks for copies in the destination
    markCommands[i]->add_option("--mark", markText[i]);
    markCommands[i]->add_flag("-y,--yes", yes[i]);
  }
  // Only the delete takes --even-unique; Marks also refuses it unless the mark is x2.
  markCommands[0]->add_flag("--even-unique", evenUnique);

  Common verify;
  CLI::App* verifyCommand = app.add_subcommand("verify");
  verifyCommand->set_help_flag();
  verify.AddTo(*verifyCommand, true);

  try {
    app.parse(argc, argv);
    // A subcommand converts to true when it was given on the command line.
    if (*exif) {
      std::vector<std::string> files = exif->remaining();
      if (std::find(files.begin(), files.end(), "--help") != files.end() ||
          std::find(files.begin(), files.end(), "-h") != files.end()) {
        std::cout << kExifHelp;
        return 0;
      }
      return Exif(files);
    }
    if (*organiseCommand) {
      // The comma operator prints the help and then returns 0.
      if (organise.common.help) return std::cout << kOrganiseHelp, 0;
      return Organise(organise);
    }
    if (*resizeCommand) {
      if (resize.help) return std::cout << ResizeHelp(), 0;
      return Resize(resize, size);
    }
    // The index picks the command: 0 makes Marks delete, 1 makes it restore.
    for (int i = 0; i < 2; ++i) {
      if (!*markCommands[i]) continue;
      if (marks[i].help) return std::cout << kMarkHelp, 0;
      return Marks(marks[i], markText[i], yes[i], evenUnique, i == 0);
    }
    if (*verifyCommand) {
      if (verify.help) return std::cout << kVerifyHelp, 0;
      return Verify(verify);
    }
    if (help) {
      std::cout << kMainHelp;
      return 0;
    }
    // Reached when no subcommand was chosen and no help was asked; argv[1] is the word given
    // first.
    throw UsageError{"unknown command " + std::string(argv[1])};
  } catch (const CLI::ParseError& e) {
    std::cerr << "orimo-cli: " << e.what() << "\n";
    return kUsage;
  } catch (const UsageError& e) {
    std::cerr << "orimo-cli: " << e.text << "\n";
    return kUsage;
  }
}

}  // namespace
}  // namespace orimo::cli

// All work and every exit code come from Main.
int main(int argc, char** argv) { return orimo::cli::Main(argc, argv); }
