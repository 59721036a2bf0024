// Two windows that only hold a memo: Form_dxf, into which the DXF reader's
// diagnostic lines go when the debug switch is on (the program never shows
// it), and Form_matrix, a debugging window that is created and never shown.
#pragma once

#include <QWidget>
#include <string>
#include <vector>

class QPlainTextEdit;

namespace qz1::ui {

struct AppContext;

class TForm_dxf : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_dxf(AppContext& ctx);
  // Appends lines (UTF-8) to the memo.
  void add_lines(const std::vector<std::string>& lines);
  QPlainTextEdit* Memo1;
};

class TForm_matrix : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_matrix(AppContext& ctx);
  QPlainTextEdit* Memo1;
};

extern TForm_dxf* Form_dxf;
extern TForm_matrix* Form_matrix;

}  // namespace qz1::ui
