#pragma once

// Texts the program shows in more than one place, each written once.
namespace orimo::messages {

inline constexpr const char* kBadFolders = "ディレクトリ設定が正しくありません";
inline constexpr const char* kSameFolder = "変換元と変換先が同じフォルダです";
inline constexpr const char* kOrganised = "整理完了";
inline constexpr const char* kConverted = "変換完了";
inline constexpr const char* kDeleted = "削除完了";
inline constexpr const char* kRestored = "ファイル名復元完了";

// Whether the two files of a clash hold the same bytes.
inline constexpr const char* kSameContent = "同じ内容のファイルです";
inline constexpr const char* kDifferentContent = "内容が異なります";
inline constexpr const char* kCannotCompare = "比較できません";

}  // namespace orimo::messages
