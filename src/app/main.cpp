// The desktop program: reads the command line (help, version, a model file),
// sets the application title, creates the window set in its fixed order,
// shows the main window, opens the model file named and runs the event loop.
#include <QApplication>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <clocale>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "model/matrix_qz1.h"
#include "ui/app_context.h"
#include "ui/app_icon.h"
#include "ui/dialogs.h"
#include "ui/main_window.h"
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

const char* const kUsage =
    "Usage: qz1 [MODEL.qz1]\n"
    "\n"
    "The desktop program of QZ1: two-dimensional heat flow through a wall\n"
    "cross-section and its thermal-bridge indicators. MODEL.qz1, when given, is\n"
    "opened at start-up. The batch command qz1-batch computes without windows.\n"
    "\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n";

// What the command line asks for before any window exists: the help, the
// version, or the model file to open (empty: none). Qt's own options
// (-platform and the like) are left to the application object. Returns the
// exit status when the program ends here.
std::optional<int> read_command_line(int argc, char** argv, std::string& model) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("qz1 %s\nLicence: MIT.\n", QZ1_VERSION);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.size() > 1 && a[0] == '-') {
      // Qt's options with a value.
      if (a == "-platform" || a == "-display" || a == "-style" || a == "-geometry" || a == "-qwindowgeometry" ||
          a == "-platformtheme" || a == "-plugin" || a == "-qwindowtitle" || a == "-qwindowicon")
        ++i;
      else if (a.rfind("--", 0) == 0) {
        std::fprintf(stderr, "qz1: unknown option '%s' (see --help)\n", a.c_str());
        return 2;
      }
      continue;
    }
    if (!model.empty()) {
      std::fprintf(stderr, "qz1: more than one model file given: '%s' (see --help)\n", a.c_str());
      return 2;
    }
    model = a;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  std::string model;
  if (const std::optional<int> status = read_command_line(argc, argv, model)) return *status;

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
  // A calculation runs on a thread of its own: its message box is shown by
  // the GUI thread, and the worker waits for it.
  qz1::set_out_of_memory_handler([&dialogs, &app](const std::string& message) {
    if (QThread::currentThread() == app.thread())
      dialogs.message(nullptr, message);
    else
      QMetaObject::invokeMethod(
          &app, [&dialogs, &message] { dialogs.message(nullptr, message); }, Qt::BlockingQueuedConnection);
  });

  qz1::ui::AppContext ctx(dialogs);
  qz1::ui::WindowSet windows(ctx);
  // The default material file is looked for in the working folder first:
  // say which one was read, so that a stray material.mdf does not go unseen.
  std::fprintf(stderr, "qz1: %s\n", qz1::ui::material_file_note(ctx.default_material_file).c_str());
  windows.show_main_window();
  // The model named on the command line; a bad file gets its message and
  // leaves the new, empty model.
  if (!model.empty() && qz1::ui::Form_QZ1) qz1::ui::Form_QZ1->open_model_path(model);
  return app.exec();
}
