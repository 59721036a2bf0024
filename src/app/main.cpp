// The desktop program: sets the application title, creates the window set in
// its fixed order, shows the main window and runs the event loop.
#include <QApplication>
#include <QLocale>
#include <clocale>
#include <exception>

#include "model/matrix_qz1.h"
#include "ui/app_context.h"
#include "ui/app_icon.h"
#include "ui/dialogs.h"
#include "ui/window_set.h"

namespace {

// Errors that escape an event handler outside the handler boundary are shown
// with their text, and the program goes on.
class Qz1Application : public QApplication {
 public:
  Qz1Application(int& argc, char** argv, qz1::ui::DialogService& dialogs)
      : QApplication(argc, argv), dialogs_(dialogs) {}

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      dialogs_.message(nullptr, e.what());
    } catch (...) {
      dialogs_.message(nullptr, "予期しないエラーが発生しました。");
    }
    return false;
  }

 private:
  qz1::ui::DialogService& dialogs_;
};

}  // namespace

int main(int argc, char** argv) {
  qz1::ui::QtDialogService dialogs;
  Qz1Application app(argc, argv, dialogs);
  // The application object takes the environment's locale; the files are
  // written and read with printf/scanf formats that need the "C" decimal point.
  std::setlocale(LC_NUMERIC, "C");
  // No display name: the platform would append it to every window caption.
  // The application title is the message boxes' title (dialogs.cpp).
  QApplication::setApplicationName("qz1");
  qz1::ui::set_application_icon(app);
  QApplication::setQuitOnLastWindowClosed(false);
  // Qt's own dialogs and buttons speak Japanese like the program's windows,
  // the names of file types in the file dialog included. The program's own
  // numbers never go through Qt's locale.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  if (!qz1::ui::install_japanese_qt_translation(app))
    qWarning("qtbase_ja.qm was not found in Qt's translations folder: Qt's dialogs stay in English");

  // Out of memory: the message box, then the core ends the process with -1.
  qz1::set_out_of_memory_handler([&dialogs](const std::string& message) { dialogs.message(nullptr, message); });

  qz1::ui::AppContext ctx(dialogs);
  qz1::ui::WindowSet windows(ctx);
  windows.show_main_window();
  return app.exec();
}
