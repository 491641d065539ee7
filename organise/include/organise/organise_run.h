#pragma once

#include <string>

#include "core/result.h"
#include "organise/date_names.h"  // the names the run gives

namespace orimo {

class RunHost;

// The organise command (the window's Action3Execute): busy state, folder check, one walk per
// ticked type in table order, "整理完了". The result counts what happened to the entries and,
// with `recordEntries`, lists every event in order.
OrganiseResult OrganiseCommand(RunHost& host, bool recordEntries = false);

// The walk of one type: `pattern` is the source folder + "/*" + the type's extension;
// host.Fields().CurrentExt holds that extension. What it does is counted into `tally` when given.
void OrganizeFiles(RunHost& host, const std::string& pattern, OrganiseTally* tally = nullptr);

}  // namespace orimo
