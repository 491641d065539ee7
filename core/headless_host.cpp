#include "core/headless_host.h"

#include <algorithm>

namespace orimo {

HeadlessHost::HeadlessHost(const std::string& baseDir, bool logs)
    : log(std::make_unique<TLOG>(logs ? baseDir + "/Log.txt" : "", logs ? baseDir + "/Log.bak" : "")) {
  fields.BaseDir = baseDir;
}

void HeadlessHost::SetProgressMax(int maximum) {
  // A zero range would make the window's bar a busy indicator; an empty walk is an empty bar.
  progressMax = std::max(1, maximum);
  progress = std::min(progress, progressMax);
}

void HeadlessHost::SetProgress(int position) { progress = std::clamp(position, 0, progressMax); }

}  // namespace orimo
