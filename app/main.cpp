// The entry point: one instance only, the three windows, the message loop.
#include <QIcon>
#include <QMessageBox>

#include <exception>
#include <memory>

#include "app/application.h"
#include "app/unit1.h"
#include "prompts/unit2.h"
#include "prompts/unit3.h"
#include "platform/error.h"
#include "platform/instance_lock.h"

int main(int argc, char** argv) {
  orimo::OrimoApplication app(argc, argv);
  // The menu entry's name, so that docks and Wayland put the window under that entry and its
  // icon. The icon is the theme's, as the menu shows it; the copy built in serves where no theme
  // holds one.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.orimo.Orimo"));
  QIcon builtIn;
  for (int size : {16, 32, 48, 128})
    builtIn.addFile(QStringLiteral(":/orimo/hicolor/%1x%1/apps/org.orimo.Orimo.png").arg(size));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.orimo.Orimo"), builtIn));
  orimo::InstanceLock lock("Zubrakel");
  if (!lock.Acquire()) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Orimo"), QStringLiteral("二重起動は禁止されています。"),
                    QMessageBox::Ok);
    box.exec();
    return 0;
  }
  QApplication::setApplicationName(QStringLiteral("Orimo"));

  std::unique_ptr<orimo::TForm1> form1;
  std::unique_ptr<orimo::TForm2> form2;
  std::unique_ptr<orimo::TForm3> form3;
  try {
    form1 = std::make_unique<orimo::TForm1>();
    orimo::Form1 = form1.get();
    form2 = std::make_unique<orimo::TForm2>(form1->Fields(), form1.get());
    orimo::Form2 = form2.get();
    form3 = std::make_unique<orimo::TForm3>(form1->Fields(), form1.get());
    orimo::Form3 = form3.get();
    form1->show();
    app.exec();
  } catch (const std::exception& e) {
    // Also a settings write that failed while the window was being built: it never opens.
    orimo::OrimoApplication::ShowErrorBox(e.what());
  }
  lock.Release();
  // The prompts go first: they refer to the main window's fields.
  orimo::Form3 = nullptr;
  orimo::Form2 = nullptr;
  form3.reset();
  form2.reset();
  form1.reset();  // FormDestroy: settings saved, log released
  return 0;
}
