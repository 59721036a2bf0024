// A calculation off the GUI thread: the work runs on a thread of its own on
// values copied before it starts, reports its log lines, its progress and its
// steps through a relay that hands them to the GUI thread in batches, and its
// outcome comes back as a function that the GUI thread runs (installing the
// result, showing a message). The document the windows show is never touched
// from the worker.
//
// Cancelling is immediate for the windows: the outcome of cancelled work is
// never delivered, and the job is idle again at once. The worker itself stops
// at its next check of the flag (the solver looks at it once an iteration);
// its thread is joined once it has ended, and the job's end waits for it.
#pragma once

#include <QObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/model_state.h"

namespace qz1::ui {

// The reports of one piece of work on its way to the GUI thread. The worker
// calls log(), progress(), step() and message(); the GUI thread gets them, in
// the order they were made, through the sinks. Progress is thinned out: a
// batch is posted at once for a log line or a step, for progress only when
// kProgressInterval has passed since the last batch, and there is never more
// than one batch waiting in the event queue; within a batch a run of progress
// values keeps its first and its last value. A million-node solve (hundreds of
// iterations a second on small meshes) thus costs the GUI at most a few dozen
// bar updates a second.
class ProgressRelay : public std::enable_shared_from_this<ProgressRelay> {
 public:
  static constexpr std::chrono::milliseconds kProgressInterval{30};

  struct Sinks {
    std::function<void(const std::string&)> log;
    std::function<void(int)> progress;
    std::function<void(int refine, int index)> step;
    // A message after which the work goes on (subdivision warning); the
    // worker waits until it has been shown and closed.
    std::function<void(const std::string&)> message;
  };

  // `receiver` lives on the GUI thread; batches are dropped when it is gone.
  ProgressRelay(QObject* receiver, Sinks sinks, const std::atomic<bool>* cancelled);

  // ---- worker side ----
  void log(const std::string& line);
  void progress(int position);
  void step(int refine, int index);
  // Shows the message on the GUI thread and waits until it is closed. A
  // cancel while waiting throws CalcCancelled: the work ends there.
  void message(const std::string& text);
  // Callbacks for the core that report through this relay; now_text and
  // available_memory are taken from `base`.
  CoreCallbacks callbacks(const CoreCallbacks& base);

  // ---- GUI side ----
  // Hands every report made so far to the sinks (before an outcome is
  // delivered, so that the log is complete when the result comes).
  void flush();
  // Batches posted to the GUI thread so far (for the tests of the thinning).
  int batches_posted() const { return batches_.load(); }

 private:
  enum class Kind { Log, Progress, Step };
  struct Event {
    Kind kind;
    std::string text;
    int a = 0;
    int b = 0;
  };
  void add(Event e, bool urgent);

  QObject* receiver_;  // outlives every thread that reports (BackgroundJob joins them)
  Sinks sinks_;
  const std::atomic<bool>* cancelled_;
  std::mutex mutex_;
  std::vector<Event> pending_;
  bool posted_ = false;  // a batch waits in the event queue
  std::chrono::steady_clock::time_point last_post_{};
  std::atomic<int> batches_{0};
  std::condition_variable shown_;
  int messages_asked_ = 0;
  int messages_shown_ = 0;
};

class BackgroundJob : public QObject {
  Q_OBJECT
 public:
  // What the GUI thread runs with the outcome of the work.
  using Delivery = std::function<void()>;
  // The work: runs on the worker with the cancel flag and the relay of its
  // reports, and returns what the GUI thread is to run. An exception that
  // escapes it goes to `failed` on the GUI thread; CalcCancelled, and the
  // outcome of work that was cancelled, go nowhere.
  using Work = std::function<Delivery(const std::atomic<bool>& cancel, ProgressRelay& relay)>;

  BackgroundJob();
  // Cancels the work and waits for every thread the job started.
  ~BackgroundJob() override;

  // Starts work (the job must be idle). `sinks` receive the reports on the
  // GUI thread; `failed` gets an exception that escaped the work.
  void start(Work work, ProgressRelay::Sinks sinks, std::function<void(std::exception_ptr)> failed);
  // True from start() until the delivery has run, the failure has been
  // handled or the work has been cancelled.
  bool running() const { return current_ != nullptr; }
  // Cancels the running work: returns at once, and its outcome is never
  // delivered. False when nothing ran.
  bool cancel();
  // Waits for the threads of cancelled work (at most `timeout`); true when
  // none is left.
  bool wait_for_threads(std::chrono::milliseconds timeout);
  // Threads of cancelled work that have not ended yet.
  int unfinished_threads() const;
  // How long the last cancelled work took from the cancel to its end (-1
  // while it runs or when nothing was cancelled).
  std::chrono::milliseconds last_stop_time() const;

 signals:
  void started();
  // The work is over: delivered, failed or cancelled. `cancelled` tells which.
  void finished(bool cancelled);

 private:
  struct Run;
  void end(const std::shared_ptr<Run>& run, bool cancelled);
  void reap();

  std::shared_ptr<Run> current_;
  std::vector<std::shared_ptr<Run>> retired_;
  std::chrono::milliseconds last_stop_{-1};
  std::shared_ptr<Run> last_cancelled_;
};

}  // namespace qz1::ui
