#pragma once

#include <QApplication>

#include <functional>
#include <string>

namespace orimo {

// The application object: the program's face and language, and the general error box, which
// shows the text of an error a platform operation raised inside a command; the window carries on.
// The commands catch such errors at their own edge (TForm1::AtEdge), so that none unwinds through
// the toolkit's frames.
class OrimoApplication : public QApplication {
 public:
  OrimoApplication(int& argc, char** argv);

  // The error box: QMessageBox::critical with caption "Orimo". Tests put a recorder in its place.
  static void ShowErrorBox(const std::string& text);
  static void SetErrorBoxForTests(std::function<void(const std::string&)> box);
};

}  // namespace orimo
