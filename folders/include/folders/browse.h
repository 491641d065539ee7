#pragma once

#include <functional>
#include <string>

class QFileDialog;
class QWidget;

namespace orimo {

// The modal folder dialog "フォルダを選択してください", opening on `startPath` (its default place
// when that names no folder), with a path field to type into. Returns the chosen folder, or
// "" after a cancel.
std::string BrowseForFolder(QWidget* parent, const std::string& startPath);

// The folder dialog's start, run as it is set up: selects `startPath` in the dialog when it names
// a folder; any other start path ("", "***", a file, nothing at all) leaves the dialog where it
// stands.
void BrowseCallback(QFileDialog& dialog, const std::string& startPath);

// Tests answer the dialog instead of a user: the function gets the start path and returns
// what the user would have chosen. An empty function restores the real dialog.
void SetFolderDialogForTests(std::function<std::string(const std::string& startPath)> answer);

}  // namespace orimo
