/*
 * Builds two top-level windows, each filled to its edges by one memo from a shared helper; the
 * constructors record the creation in the context but show nothing.
 */
#include "ui/memo_windows.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "render/fonts.h"
#include "ui/app_context.h"

namespace qz1::ui {

// Null until assigned; neither constructor sets its window's pointer.
TForm_dxf* Form_dxf = nullptr;
TForm_matrix* Form_matrix = nullptr;

namespace {

// The window, as Qt parent, deletes the layout and memo with itself, so the returned pointer lives
// no longer than the window.
QPlainTextEdit* add_memo(QWidget* window) {
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* memo = new QPlainTextEdit(window);
  memo->setObjectName("Memo1");
  layout->addWidget(memo);
  return memo;
}

}  // namespace

TForm_dxf::TForm_dxf(AppContext& ctx) : QWidget(nullptr, Qt::Window) {
  ctx.creation_log.push_back("Form_dxf");
  setObjectName("Form_dxf");
  setWindowTitle("Form_dxf");
  setFont(ui_font(12));
  resize(400, 300);
  Memo1 = add_memo(this);
}

void TForm_dxf::add_lines(const std::vector<std::string>& lines) {
  // Each string starts a new paragraph after the existing text; an empty list changes nothing.
  for (const std::string& line : lines) Memo1->appendPlainText(QString::fromStdString(line));
}

TForm_matrix::TForm_matrix(AppContext& ctx) : QWidget(nullptr, Qt::Window) {
  ctx.creation_log.push_back("Form_matrix");
  setObjectName("Form_matrix");
  setWindowTitle("Form_matrix");
  setFont(ui_font(12));
  resize(400, 300);
  Memo1 = add_memo(this);
}

}  // namespace qz1::ui
