#include "ui/error_bar_job.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "solver/hypre_solver.h"

namespace qz1::ui {

ErrorBarJob::~ErrorBarJob() {
  cancel();
}

void ErrorBarJob::cancel() {
  if (cancel_) cancel_->store(true);
  if (thread_.joinable()) thread_.join();
  cancel_.reset();
  running_.reset();
}

void ErrorBarJob::start(const ModelState& st, const ErrorBarOptions& options,
                        std::function<void(const MeshConverged&)> done, std::function<void(int)> step, Study study) {
  if (!study)
    study = [](const ModelState& s, const ErrorBarOptions& o, const std::function<void(int, int)>& on_step) {
      return run_error_bars(s, o, on_step);
    };
  cancel();
  // MPI, under the multigrid solver, starts on this thread, before the
  // study's thread uses it.
  hypre_available();
  auto copy = std::make_shared<ModelState>(st);
  // The copy reports nothing itself: the windows hear of it through the
  // event loop only.
  copy->cb.log = nullptr;
  copy->cb.message = nullptr;
  copy->cb.progress = nullptr;
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  cancel_ = cancelled;
  running_ = finished;
  ErrorBarOptions o = options;
  o.cancel = cancelled.get();
  QObject* app = QCoreApplication::instance();
  thread_ = std::thread(
      [copy, o, cancelled, finished, done = std::move(done), step = std::move(step), study = std::move(study), app] {
        MeshConverged m;
        try {
          m = study(*copy, o, [&](int r, int) {
            if (step && app && !cancelled->load())
              QMetaObject::invokeMethod(
                  app,
                  [step, r, cancelled] {
                    if (!cancelled->load()) step(r);
                  },
                  Qt::QueuedConnection);
          });
        } catch (...) {
          // A step refused for want of memory ends the study like any other
          // refusal; anything else leaves it without a result.
          m = MeshConverged{};
          m.stop_reason = "the study failed";
          m.stop_reason_ja = "誤差評価の計算に失敗しました";
        }
        finished->store(true);
        if (app && !cancelled->load())
          QMetaObject::invokeMethod(
              app,
              [done, m, cancelled] {
                if (!cancelled->load() && done) done(m);
              },
              Qt::QueuedConnection);
      });
}

}  // namespace qz1::ui
