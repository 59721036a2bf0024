// The error bars of a calculation, computed off the GUI thread: the study
// runs on a copy of the calculated state in a thread of its own, and its
// result comes back through the event loop, so the windows stay usable while
// the refined meshes are solved.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "indicators/mesh_converged.h"
#include "model/model_state.h"

namespace qz1::ui {

class ErrorBarJob {
 public:
  ErrorBarJob() = default;
  ~ErrorBarJob();
  ErrorBarJob(const ErrorBarJob&) = delete;
  ErrorBarJob& operator=(const ErrorBarJob&) = delete;

  // The study a job runs on its copy of the state: run_error_bars, or for
  // instance the condensation check's calculation with its bars.
  using Study = std::function<MeshConverged(const ModelState&, const ErrorBarOptions&,
                                            const std::function<void(int, int)>& on_step)>;

  // Cancels a study still running, then starts one on a copy of st. `done`
  // is called on the GUI thread with the result, unless the study was
  // cancelled before it came back; `step` (r) likewise before each refined
  // calculation. The study is run_error_bars unless one is given.
  void start(const ModelState& st, const ErrorBarOptions& options, std::function<void(const MeshConverged&)> done,
             std::function<void(int)> step = {}, Study study = {});
  // Ends a running study (its solver stops at its next iteration) and waits
  // for its thread; its result is not delivered.
  void cancel();
  bool running() const { return running_ && !running_->load(); }

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> cancel_;
  std::shared_ptr<std::atomic<bool>> running_;  // holds "finished"
};

}  // namespace qz1::ui
