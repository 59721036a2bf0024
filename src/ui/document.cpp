/*
 * Holds the model state for the windows and runs calculations on it through one BackgroundJob. The
 * job's started and finished signals are passed on as the document's own, and a window tied to
 * them is disabled in between. Work for the worker thread can take its values from a partial copy
 * of the state.
 */
#include "ui/document.h"

#include <QWidget>
#include <algorithm>

#include "ui/dialogs.h"

namespace qz1::ui {

// Fields are copied one by one so that the large arrays are never duplicated; a field added to
// ModelState keeps its default in the copy until it is listed here.
ModelState working_copy(const ModelState& st) {
  ModelState c;
  c.input = st.input;
  c.checked = st.checked;
  c.mesh.nxl = st.mesh.nxl;
  c.mesh.nyl = st.mesh.nyl;
  c.mesh.cnx = st.mesh.cnx;
  c.mesh.cny = st.mesh.cny;
  c.mesh.nnode = st.mesh.nnode;
  std::copy(st.mesh.bnd_value, st.mesh.bnd_value + 4, c.mesh.bnd_value);
  c.solution.solver_used = st.solution.solver_used;
  c.solution.iterations = st.solution.iterations;
  c.solution.converged = st.solution.converged;
  c.solution.corrections = st.solution.corrections;
  c.solution.correction_iterations = st.solution.correction_iterations;
  c.solution.failure_reason = st.solution.failure_reason;
  c.solution.verification = st.solution.verification;
  c.indicators = st.indicators;
  c.mat_rows = st.mat_rows;
  c.paint_color = st.paint_color;
  c.refine = st.refine;
  c.solver = st.solver;
  c.results_stamp = st.results_stamp;
  c.model_alloc = st.model_alloc;
  c.calc_alloc = false;  // no arrays of a calculation to release
  c.model_file_name = st.model_file_name;
  c.cb = st.cb;
  return c;
}

Document::Document(ModelState& st) : st_(st) {
  connect(&job_, &BackgroundJob::started, this, &Document::calculationStarted);
  connect(&job_, &BackgroundJob::finished, this, [this](bool cancelled) {
    // Taken out and emptied before the signal, so a slot that starts the next calculation can
    // store its own callback without this one replacing or running it.
    std::function<void()> on_cancelled = std::move(on_cancelled_);
    on_cancelled_ = {};
    emit calculationFinished(cancelled);
    if (cancelled && on_cancelled) on_cancelled();
  });
}

Document::~Document() {
  // The workers hold no reference to the state, but their outcome would:
  // none comes back once the document goes.
  job_.cancel();
}

void Document::set_calculation_status(const std::string& text) {
  status_ = text;
  emit statusChanged(QString::fromStdString(text));
}

void Document::start_calculation(BackgroundJob::Work work, ProgressRelay::Sinks sinks,
                                 std::function<void(std::exception_ptr)> failed, std::function<void()> cancelled) {
  job_.start(std::move(work), std::move(sinks), std::move(failed));
  // Stored only after start(), which cancels work still running and emits finished(true) at once;
  // stored earlier, this callback would run for the old work.
  on_cancelled_ = std::move(cancelled);
}

bool Document::cancel_calculation() {
  return job_.cancel();
}

bool Document::cancel_and_wait(std::chrono::milliseconds timeout) {
  job_.cancel();
  // Also waits for threads of earlier cancels; false means some were still running at the timeout.
  return job_.wait_for_threads(timeout);
}

bool Document::refuse_while_calculating(DialogService& dialogs, QWidget* parent) const {
  if (!calculating()) return false;
  dialogs.message(parent, kCalculatingMessage);
  return true;
}

void disable_while_calculating(QWidget* window, Document& doc) {
  // With window as the context object, Qt drops the connection when the window is destroyed.
  QObject::connect(&doc, &Document::calculationStarted, window, [window] { window->setEnabled(false); });
  QObject::connect(&doc, &Document::calculationFinished, window, [window](bool) { window->setEnabled(true); });
}

}  // namespace qz1::ui
