/*
 * Connects the core to the windows and gives window actions one way of handling errors.
 * run_handler calls the action and then refreshes the windows through ctx.doc, whether it returned
 * or threw a std::exception. A failure is then shown as a message, and a UserError also moves the
 * focus to the control it names.
 */
#include "ui/app_context.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWidget>

#include "model/errors.h"
#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/text_grid_view.h"

namespace qz1::ui {

AppContext::AppContext(DialogService& d) : dialogs(d) {
  exit_program = [](int code) { QCoreApplication::exit(code); };
  // Messages after which the core goes on, and the calculation's log and
  // progress, go to the windows that exist at that moment.
  st.cb.message = [this](const std::string& text) { dialogs.message(Form_QZ1, text); };
  st.cb.log = [](const std::string& line) {
    if (Form_cg) Form_cg->append_log(line);
  };
  st.cb.progress = [](int position) {
    if (Form_cg) Form_cg->set_progress(position);
  };
}

void apply_focus(QWidget* window, const Focus& focus) {
  if (!window || focus.control.empty()) return;
  QWidget* target = window->findChild<QWidget*>(QString::fromStdString(focus.control));
  if (!target) return;
  // Names that match no child have already returned quietly; a grid also needs its cell chosen.
  if (auto* grid = qobject_cast<TextGridView*>(target)) grid->select_cell(focus.col, focus.row);
  target->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(target)) edit->selectAll();
}

void refresh_windows(AppContext& ctx) {
  ctx.doc.notify_model_changed();
}

void run_handler(AppContext& ctx, QWidget* window, const std::function<void()>& handler) {
  try {
    handler();
  } catch (const UserError& e) {
    // The handler may have changed the model before it threw, so the windows are refreshed here
    // too. The focus comes last, after the refresh and the message.
    refresh_windows(ctx);
    ctx.dialogs.message(window, e.what());
    apply_focus(window, e.focus());
    return;
  } catch (const std::exception& e) {
    refresh_windows(ctx);
    ctx.dialogs.message(window, e.what());
    return;
  }
  refresh_windows(ctx);
}

}  // namespace qz1::ui
