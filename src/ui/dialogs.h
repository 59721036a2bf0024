// The dialogs and message boxes every window uses: file open and save, colour,
// print, the message box and the yes/no/cancel question. The windows only talk
// to this interface, so the tests can answer the dialogs from a script instead
// of a person.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>

class QCoreApplication;
class QPrinter;
class QTranslator;
class QWidget;

namespace qz1::ui {

// What a file dialog is asked for. `filter` uses the "description|pattern|..."
// form of the window definitions, e.g. "QZ1_Model files (*.qz1)|*.qz1".
struct FileRequest {
  std::string filter;
  std::string default_ext;         // save only: appended when the name has none ("qz1")
  bool confirm_overwrite = false;  // save only: ask before replacing a file
};

// The answer to a question: はい, いいえ or キャンセル (closing the box cancels).
enum class Reply { Yes, No, Cancel };

class DialogService {
 public:
  virtual ~DialogService() = default;

  // The chosen path, or nothing when the user cancels.
  virtual std::optional<std::string> open_file(QWidget* parent, const FileRequest& request) = 0;
  virtual std::optional<std::string> save_file(QWidget* parent, const FileRequest& request) = 0;

  // The chosen colour (0xRRGGBB), or nothing when the user cancels.
  virtual std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) = 0;

  // Lets the user set up the printer; false when cancelled.
  virtual bool print_dialog(QWidget* parent, QPrinter& printer) = 0;

  // A modal message box with the exact text.
  virtual void message(QWidget* parent, const std::string& text) = 0;

  // A modal question with the exact text and the buttons はい, いいえ and
  // キャンセル.
  virtual Reply question(QWidget* parent, const std::string& text) = 0;
};

// Turns "desc|pattern|desc|pattern" into Qt name filters. A description that
// does not show its pattern in parentheses gets it appended, so Qt can read it.
QStringList name_filters(const std::string& filter);

// Appends ".ext" to a path whose file name has no extension.
std::string with_default_extension(const std::string& path, const std::string& ext);

// Installs Qt's own Japanese translation (qtbase_ja from Qt's translations
// folder) in `app`, so that the texts of Qt's dialogs (file, colour, print,
// the overwrite question, standard buttons) are Japanese like the program's
// own. Returns the installed translator, owned by `app`, or null when the
// translation is not there (the dialogs then keep Qt's English texts).
QTranslator* install_japanese_qt_translation(QCoreApplication& app);

// The dialogs of the desktop: Qt's own QFileDialog and QColorDialog (the same
// Japanese dialogs on every desktop), QPrintDialog and QMessageBox, titled
// with the application's display name.
class QtDialogService : public DialogService {
 public:
  std::optional<std::string> open_file(QWidget* parent, const FileRequest& request) override;
  std::optional<std::string> save_file(QWidget* parent, const FileRequest& request) override;
  std::optional<uint32_t> choose_colour(QWidget* parent, uint32_t initial) override;
  bool print_dialog(QWidget* parent, QPrinter& printer) override;
  void message(QWidget* parent, const std::string& text) override;
  Reply question(QWidget* parent, const std::string& text) override;
};

}  // namespace qz1::ui
