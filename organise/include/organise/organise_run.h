#pragma once

#include <string>

#include "core/result.h"

namespace orimo {

class RunHost;

// The organise command (the window's Action3Execute): busy state, folder check, one walk per
// ticked type in table order, "整理完了". The result counts what happened to the entries and,
// with `recordEntries`, lists every event in order.
OrganiseResult OrganiseCommand(RunHost& host, bool recordEntries = false);

// The walk of one type: `pattern` is the source folder + "/*" + the type's extension;
// host.Fields().CurrentExt holds that extension. What it does is counted into `tally` when given.
void OrganizeFiles(RunHost& host, const std::string& pattern, OrganiseTally* tally = nullptr);

// "2010年03月" from "20100312_061919"; shorter date names give what there is. The date name is
// the reader's CP932 text; the folder's name is the file system's text (UTF-8), each byte that is
// no CP932 standing as U+FFFD and a "/" as "_".
std::string MonthFolderName(const std::string& dateName);

}  // namespace orimo
