#pragma once

// Texts the program shows in more than one place, each written once.
namespace orimo::messages {

inline constexpr const char* kBadFolders = "ディレクトリ設定が正しくありません";
inline constexpr const char* kSameFolder = "変換元と変換先が同じフォルダです";
inline constexpr const char* kOrganised = "整理完了";
inline constexpr const char* kConverted = "変換完了";
inline constexpr const char* kDeleted = "削除完了";
inline constexpr const char* kRestored = "ファイル名復元完了";

}  // namespace orimo::messages
