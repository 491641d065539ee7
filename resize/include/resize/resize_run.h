#pragma once

#include <optional>
#include <string>

#include "core/result.h"

namespace orimo {

class RunHost;

// The resize command (the window's Action10Execute). A platform error that ends the run is
// shown through host.ShowError after the window has been put back as after a normal end, and
// returned with the file it belongs to.
ResizeResult ResizeCommand(RunHost& host);

// The worker threads resize runs use: by default one per core, none on a single core. Tests and
// benchmarks set a number; nothing restores the default.
void SetResizeWorkers(std::optional<unsigned> workers);

// Resizes every "*.jpg" entry of the pattern's folder; 1 when something matched, else 0. Counts
// into `tally` when given. Raises PlatformError at the first file that cannot be opened, decoded
// or written, with tally->failedFile naming it.
int ResizeJpegFiles(RunHost& host, const std::string& pattern, ResizeTally* tally = nullptr);

}  // namespace orimo
