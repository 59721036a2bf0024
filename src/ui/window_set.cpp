/*
 * Builds the program's windows on one shared AppContext and tears them down again. While the
 * constructor runs, a window can reach only those created before it, since the later pointers are
 * not yet set; refresh_windows therefore comes last.
 */
#include "ui/window_set.h"

#include <QApplication>

#include "render/fonts.h"
#include "ui/app_context.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/memo_windows.h"
#include "ui/progress_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/zoom_window.h"

namespace qz1::ui {

WindowSet::WindowSet(AppContext& ctx) : ctx_(ctx) {
  // Dialogs and message boxes use the window font too.
  QApplication::setFont(ui_font(12));
  Form_QZ1 = new TForm_QZ1(ctx);
  Form_cal2d = new TForm_cal2d(ctx);
  Form_dxf = new TForm_dxf(ctx);
  Form_cg = new TForm_cg(ctx);
  Form_matrix = new TForm_matrix(ctx);
  Form_output = new TForm_output(ctx);
  Form_set_tem = new TForm_set_tem(ctx);
  Form_zoom = new TForm_zoom(ctx);
  Form_mat = new TForm_mat(ctx);
  refresh_windows(ctx);
}

// Uses ctx_, so the context must outlive the set. Each pointer is cleared straight after its
// delete, so that code testing it, as the zoom window does with Form_cal2d, finds null and not a
// dead window.
WindowSet::~WindowSet() {
  // A calculation still running ends before the windows its outcome would
  // go to.
  ctx_.doc.cancel_and_wait();
  delete Form_mat;
  Form_mat = nullptr;
  delete Form_zoom;
  Form_zoom = nullptr;
  delete Form_set_tem;
  Form_set_tem = nullptr;
  delete Form_output;
  Form_output = nullptr;
  delete Form_matrix;
  Form_matrix = nullptr;
  delete Form_cg;
  Form_cg = nullptr;
  delete Form_dxf;
  Form_dxf = nullptr;
  delete Form_cal2d;
  Form_cal2d = nullptr;
  delete Form_QZ1;
  Form_QZ1 = nullptr;
}

void WindowSet::show_main_window() {
  Form_QZ1->show();
}

}  // namespace qz1::ui
