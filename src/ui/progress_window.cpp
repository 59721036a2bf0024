#include "ui/progress_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>
#include <string>

#include "render/fonts.h"
#include "ui/app_context.h"
#include "ui/main_window.h"

namespace qz1::ui {

TForm_cg* Form_cg = nullptr;

namespace {

constexpr const char* kLabelText = "収束状況";
const QRect kBarGeometry(64, 20, 317, 16);
constexpr int kLabelBarGap = 6;

}  // namespace

TForm_cg::TForm_cg(AppContext& ctx) : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), ctx_(ctx) {
  ctx.creation_log.push_back("Form_cg");
  setObjectName("Form_cg");
  setWindowTitle("QZ1\u3000計算状況");
  setFont(ui_font(12));
  setModal(false);
  setFixedSize(399, 257);

  Label1 = new QLabel(kLabelText, this);
  Label1->setObjectName("Label1");
  Label1->move(8, 20);
  Label1->adjustSize();

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName("ProgressBar1");
  ProgressBar1->setGeometry(kBarGeometry);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);

  // The log starts with one empty line; every line is added below it.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(0, 58, 399, 199);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

  // Under the bar's right end, above the log.
  CancelButton = new QPushButton("中止", this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setGeometry(kBarGeometry.right() + 1 - 72, 37, 72, 20);
  CancelButton->setToolTip("計算を中止します (Esc)");
  CancelButton->setAutoDefault(false);
  CancelButton->setEnabled(false);
  connect(CancelButton, &QPushButton::clicked, this, [this] { ctx_.doc.cancel_calculation(); });
  connect(&ctx_.doc, &Document::calculationStarted, this, [this] { CancelButton->setEnabled(true); });
  connect(&ctx_.doc, &Document::calculationFinished, this, [this](bool) { CancelButton->setEnabled(false); });
}

void TForm_cg::reject() {
  // Esc stops the calculation; the window stays, with its log.
  if (ctx_.doc.calculating()) {
    ctx_.doc.cancel_calculation();
    return;
  }
  QDialog::reject();
}

void TForm_cg::show_for_calculation() {
  // A window manager keeps a window above the one it belongs to; without
  // that, a window shown for the first time may be stacked below the active
  // main window and stay hidden for the whole calculation.
  if (Form_QZ1 && Form_QZ1->isVisible()) {
    winId();
    if (windowHandle() && Form_QZ1->windowHandle()) windowHandle()->setTransientParent(Form_QZ1->windowHandle());
  }
  show();
  raise();
  activateWindow();
  // Let the window appear before the calculation reports.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The first update paints the whole window, as it is on screen by then.
  painted_ = false;
  paint_now();
}

void TForm_cg::paint_now(QWidget* part) {
  if (!isVisible()) return;
  // Until the window has been painted whole once it is on screen, every
  // update paints all of it (label, bar and log).
  if (!painted_) {
    repaint();
    painted_ = windowHandle() && windowHandle()->isExposed();
    return;
  }
  if (part) part->repaint();
}

void TForm_cg::set_progress(int position) {
  if (position == ProgressBar1->value()) return;
  ProgressBar1->setValue(position);
  if (!isVisible()) return;
  paint_now(ProgressBar1);
  // The label beside the bar is painted with it: the reports come in
  // batches a few dozen times a second at most, and bar and label are seen
  // together.
  Label1->repaint();
}

void TForm_cg::append_log(const std::string& line) {
  QTextCursor cursor(Memo1->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertBlock();
  cursor.insertText(QString::fromStdString(line));
  Memo1->moveCursor(QTextCursor::End);
  Memo1->ensureCursorVisible();
  paint_now(Memo1->viewport());
}

}  // namespace qz1::ui

namespace qz1::ui {

void TForm_cg::show_refinement_step(int refine) {
  append_log("メッシュ細分割 r = " + std::to_string(refine) + " の計算");
  Label1->setText(QString("細分割 r = %1").arg(refine));
  Label1->adjustSize();
  // The bar starts right of the label and keeps its right edge.
  const int left = std::max(kBarGeometry.left(), Label1->geometry().right() + 1 + kLabelBarGap);
  ProgressBar1->setGeometry(left, kBarGeometry.top(), kBarGeometry.right() + 1 - left, kBarGeometry.height());
  if (isVisible()) repaint();
}

void TForm_cg::end_refinement_steps() {
  Label1->setText(kLabelText);
  Label1->adjustSize();
  ProgressBar1->setGeometry(kBarGeometry);
  if (isVisible()) repaint();
}

}  // namespace qz1::ui
