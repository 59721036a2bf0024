/*
 * Sets up a parentless top-level window, initially 464 × 450, and records its creation in the
 * shared context.
 */
#include "ui/Zoom.h"

#include "ui/app_context.h"
#include "ui/fonts.h"

namespace qz1::ui {

TForm_zoom* Form_zoom = nullptr;

TForm_zoom::TForm_zoom(AppContext& ctx) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_zoom");
  setObjectName("Form_zoom");
  setWindowTitle("拡大表示");
  setFont(ui_font(12));
  resize(464, 450);
}

}  // namespace qz1::ui
