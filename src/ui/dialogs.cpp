/*
 * Implements the program's dialogs with Qt widgets, plus the helpers that prepare file filters,
 * extensions and Qt's Japanese texts. Each dialog runs modally and returns only once it is closed.
 * Cancelling a file or colour dialog gives nullopt, so callers can tell it from a chosen value.
 */
#include "ui/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTranslator>

#include "ui/window_set.h"

namespace qz1::ui {

// Takes description and pattern in pairs: "Text|*.txt" becomes "Text (*.txt)". A description that
// already has parentheses is used alone, because Qt reads the patterns from inside them.
QStringList name_filters(const std::string& filter) {
  QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    QString pattern = parts[i + 1].trimmed();
    if (desc.contains('(') && desc.contains(')'))
      out << desc;
    else
      out << QString("%1 (%2)").arg(desc, pattern);
  }
  // An odd count leaves one part without a partner, which is used as a whole filter. An empty
  // filter splits into one empty part and adds nothing.
  if (parts.size() % 2 == 1 && !parts.back().trimmed().isEmpty()) out << parts.back().trimmed();
  return out;
}

std::string with_default_extension(const std::string& path, const std::string& ext) {
  if (ext.empty() || path.empty()) return path;
  QFileInfo info(QString::fromStdString(path));
  // Any existing suffix is kept, even a different one: with "dxf", "plan" becomes "plan.dxf" but
  // "plan.v2" stays. Dots in folder names do not count.
  if (!info.suffix().isEmpty()) return path;
  return path + "." + ext;
}

namespace {

QString app_title() {
  return QString::fromUtf8(kApplicationTitle);
}

}  // namespace

QTranslator* install_japanese_qt_translation(QCoreApplication& app) {
  // The application owns the translator as its child, so it lives as long as its texts are needed.
  // If loading fails it is deleted at once and the caller gets null.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return nullptr;
  }
  QCoreApplication::installTranslator(translator);
  return translator;
}

std::optional<std::string> QtDialogService::open_file(QWidget* parent, const FileRequest& request) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(name_filters(request.filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> QtDialogService::save_file(QWidget* parent, const FileRequest& request) {
  QFileDialog dialog(parent);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(name_filters(request.filter));
  // Set before the dialog runs, so that its overwrite question concerns the completed name.
  dialog.setDefaultSuffix(QString::fromStdString(request.default_ext));
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirm_overwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // A name the dialog has already completed has a suffix, so nothing is added twice.
  return with_default_extension(dialog.selectedFiles().front().toStdString(), request.default_ext);
}

std::optional<uint32_t> QtDialogService::choose_colour(QWidget* parent, uint32_t initial) {
  QColor c = QColorDialog::getColor(QColor::fromRgb(initial & 0xFFFFFFu), parent, QString(),
                                    QColorDialog::DontUseNativeDialog);
  if (!c.isValid()) return std::nullopt;
  // rgb() carries alpha in the top byte; masking turns 0xFF112233 into 0x112233, the form the rest
  // of the program uses for colours.
  return static_cast<uint32_t>(c.rgb() & 0xFFFFFFu);
}

bool QtDialogService::print_dialog(QWidget* parent, QPrinter& printer) {
  // The dialog works on the caller's printer, so accepted settings are there when this returns
  // true.
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

void QtDialogService::message(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, app_title(), QString::fromStdString(text), QMessageBox::Ok, parent);
  box.exec();
}

Reply QtDialogService::question(QWidget* parent, const std::string& text) {
  QMessageBox box(QMessageBox::Question, app_title(), QString::fromStdString(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
  // The labels are set here, so they are Japanese even when no Qt translation was loaded.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("はい"));
  box.button(QMessageBox::No)->setText(QStringLiteral("いいえ"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("キャンセル"));
  box.setDefaultButton(QMessageBox::Yes);
  // Closing the box or pressing Esc counts as Cancel, never as No.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Reply::Yes;
    case QMessageBox::No:
      return Reply::No;
    default:
      return Reply::Cancel;
  }
}

}  // namespace qz1::ui
