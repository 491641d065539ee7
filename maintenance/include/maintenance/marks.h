#pragma once

#include <string>

#include "core/result.h"

namespace orimo {

class RunHost;

enum class Mark { Organised, Duplicate };  // "@", "x2"

// "「＠」一括削除" / "「x2」一括削除" (Action4Execute / Action5Execute).
MarksResult DeleteMarkedCommand(RunHost& host, Mark mark);
void DeleteMarkedFiles(RunHost& host, const std::string& pattern, MarksTally* tally = nullptr);

// "元に戻す" (Action6Execute / Action7Execute).
MarksResult RestoreMarkedCommand(RunHost& host, Mark mark);
void RestoreMarkedNames(RunHost& host, const std::string& pattern, MarksTally* tally = nullptr);

}  // namespace orimo
