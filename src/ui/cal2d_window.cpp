#include "ui/cal2d_window.h"

#include "ui/app_context.h"
#include "ui/fonts.h"

namespace qz1::ui {

TForm_cal2d* Form_cal2d = nullptr;

TForm_cal2d::TForm_cal2d(AppContext& ctx) : QMainWindow(nullptr), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_cal2d");
  setObjectName("Form_cal2d");
  setWindowTitle("モデルの作成");
  setFont(ui_font(12));
  setCentralWidget(new QWidget(this));
  // A fixed single border: the window keeps its client size.
  setFixedSize(407, 439);
}

void TForm_cal2d::DXFopen() {
  ++dxf_open_requests_;
}

void TForm_cal2d::repaint_regions() {
  ++repaint_requests_;
}

}  // namespace qz1::ui
