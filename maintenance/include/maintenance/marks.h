#pragma once

#include <functional>
#include <string>

#include "core/result.h"

namespace orimo {

class RunHost;

enum class Mark { Organised, Duplicate };  // "@", "x2"

// True for a marked file (by its full path) that a delete must leave where it is.
using KeepRule = std::function<bool(const std::string& path)>;

// "「＠」一括削除" / "「x2」一括削除" (Action4Execute / Action5Execute). Before the "x2" files go,
// each one's content is looked for under its date names in the destination and in Recheck;
// when some have no identical copy there, host.ConfirmDeletingUnique decides whether they go too.
MarksResult DeleteMarkedCommand(RunHost& host, Mark mark);
// Deletes the entries `pattern` lists, but those `keep` holds on to (counted as kept).
void DeleteMarkedFiles(RunHost& host, const std::string& pattern, MarksTally* tally = nullptr,
                       const KeepRule& keep = {});

// "元に戻す" (Action6Execute / Action7Execute).
MarksResult RestoreMarkedCommand(RunHost& host, Mark mark);
void RestoreMarkedNames(RunHost& host, const std::string& pattern, MarksTally* tally = nullptr);

}  // namespace orimo
