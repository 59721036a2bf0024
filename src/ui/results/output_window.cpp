#include "ui/results/output_window.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>

#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/fonts.h"
#include "ui/psi_window.h"
#include "ui/results/canvas.h"
#include "ui/results/display_modes.h"
#include "ui/results/results_page.h"

namespace qz1::ui {

TForm_output* Form_output = nullptr;

namespace {

constexpr int kClientWidth = 784;
constexpr int kClientHeight = 562;
// Button1 keeps its distance to the right and bottom edges. The window
// definition puts it at left 716, which would cut its last 5 pixels off at
// the client width of 784; it keeps a 3-pixel margin on the right instead.
constexpr int kButtonWidth = 73, kButtonHeight = 33;
constexpr int kButtonRightMargin = 3;
constexpr int kButtonLeft = kClientWidth - kButtonWidth - kButtonRightMargin;
constexpr int kButtonTop = 523;
// Button2 sits left of Button1 in the same row, with the same size.
constexpr int kButtonGap = 4;
constexpr int kButton2Left = kButtonLeft - kButtonGap - kButtonWidth;

}  // namespace

TForm_output::TForm_output(AppContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_output");
  setObjectName("Form_output");
  setWindowTitle("QZ1 output");
  setFont(ui_font(12));
  setAttribute(Qt::WA_OpaquePaintEvent);

  Button1 = new QPushButton("印刷", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  connect(Button1, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { Button1Click(); }); });
  Button2 = new QPushButton("ψ・結露判定", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(kButton2Left, kButtonTop, kButtonWidth, kButtonHeight);
  connect(Button2, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { show_psi_window(ctx_); }); });

  move(48, 315);
  resize(kClientWidth, kClientHeight);
}

ResultsSettings TForm_output::settings() const {
  ResultsSettings s;
  s.contour_pen_width = contour_pen_width;
  s.tem_low = tem_low;
  s.tem_high = tem_high;
  s.contour_step = contour_step;
  s.label_skip = label_skip;
  return s;
}

void TForm_output::Button1Click() {
  if (!display_mode_prints(disp_mode)) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!ctx_.dialogs.print_dialog(this, printer)) return;
  ResultsSettings s = settings();
  print_display_mode(printer, ctx_.st, s, disp_mode);
  contour_pen_width = s.contour_pen_width;
}

void TForm_output::copyModelFigureToClipboard(int w, int h, uint32_t colour) {
  QApplication::clipboard()->setImage(model_figure_bitmap(ctx_.st, w, h, colour));
}

void TForm_output::paintEvent(QPaintEvent*) {
  // Every paint request redraws the whole mode from the model state.
  Canvas c(*this);
  ResultsSettings s = settings();
  paint_display_mode(c, ctx_.st, s, disp_mode, frameGeometry().width(), frameGeometry().height(), width(), height());
}

void TForm_output::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The outer window keeps at least 640 × 480: first the width, then the height.
  const QRect frame = frameGeometry();
  const int frame_w = frame.width() - width();
  const int frame_h = frame.height() - height();
  setMinimumSize(kMinOuterWidth - frame_w, kMinOuterHeight - frame_h);
  if (width() + frame_w < kMinOuterWidth) resize(kMinOuterWidth - frame_w, height());
  if (height() + frame_h < kMinOuterHeight) resize(width(), kMinOuterHeight - frame_h);
  Button1->move(width() - (kClientWidth - kButtonLeft), height() - (kClientHeight - kButtonTop));
  Button2->move(width() - (kClientWidth - kButton2Left), height() - (kClientHeight - kButtonTop));
  update();
}

}  // namespace qz1::ui
