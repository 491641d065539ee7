/*
 * Asks, by default, a Yes/No question giving the count and the given names, ending in an ellipsis
 * when more files exist than names.
 */
#include "core/run_host.h"

namespace orimo {

bool RunHost::ConfirmDeletingUnique(int count, const std::vector<std::string>& firstNames) {
  std::string text = "同じ内容のコピーが見つからないファイルが " + std::to_string(count) + " 件あります。これらも削除しますか？";
  for (const std::string& name : firstNames) text += "\n" + name;
  if (static_cast<std::size_t>(count) > firstNames.size()) text += "\n…";
  return AskYesNo(text, "削除の確認");
}

}  // namespace orimo
