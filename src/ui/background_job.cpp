#include "ui/background_job.h"

#include <QMetaObject>

#include "solver/calculate.h"
#include "solver/hypre_solver.h"

namespace qz1::ui {

// ---- relay ----------------------------------------------------------------------

ProgressRelay::ProgressRelay(QObject* receiver, Sinks sinks, const std::atomic<bool>* cancelled)
    : receiver_(receiver), sinks_(std::move(sinks)), cancelled_(cancelled) {}

void ProgressRelay::log(const std::string& line) {
  add(Event{Kind::Log, line}, true);
}

void ProgressRelay::progress(int position) {
  add(Event{Kind::Progress, {}, position}, false);
}

void ProgressRelay::step(int refine, int index) {
  add(Event{Kind::Step, {}, refine, index}, true);
}

void ProgressRelay::add(Event e, bool urgent) {
  if (cancelled_->load(std::memory_order_relaxed)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  const size_t n = pending_.size();
  // A run of progress values keeps its first and its last.
  if (e.kind == Kind::Progress && n >= 2 && pending_[n - 1].kind == Kind::Progress &&
      pending_[n - 2].kind == Kind::Progress)
    pending_.back().a = e.a;
  else
    pending_.push_back(std::move(e));
  if (posted_) return;  // the batch waiting in the queue takes it along
  const auto now = std::chrono::steady_clock::now();
  if (!urgent && now - last_post_ < kProgressInterval) return;
  posted_ = true;
  last_post_ = now;
  ++batches_;
  QMetaObject::invokeMethod(
      receiver_, [self = shared_from_this()] { self->flush(); }, Qt::QueuedConnection);
}

void ProgressRelay::flush() {
  std::vector<Event> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
    posted_ = false;
  }
  for (const Event& e : batch) {
    // A cancel drops what the work still had to say.
    if (cancelled_->load()) return;
    switch (e.kind) {
      case Kind::Log:
        if (sinks_.log) sinks_.log(e.text);
        break;
      case Kind::Progress:
        if (sinks_.progress) sinks_.progress(e.a);
        break;
      case Kind::Step:
        if (sinks_.step) sinks_.step(e.a, e.b);
        break;
    }
  }
}

void ProgressRelay::message(const std::string& text) {
  int asked = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asked = ++messages_asked_;
  }
  QMetaObject::invokeMethod(
      receiver_,
      [self = shared_from_this(), text] {
        // The reports before the message come first, as they did in the log.
        if (!self->cancelled_->load()) {
          self->flush();
          if (self->sinks_.message) self->sinks_.message(text);
        }
        std::lock_guard<std::mutex> lock(self->mutex_);
        ++self->messages_shown_;
        self->shown_.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(mutex_);
  while (messages_shown_ < asked) {
    // The flag is looked at while waiting: a cancel, or the end of the
    // program with the message never shown, ends the work here.
    shown_.wait_for(lock, std::chrono::milliseconds(20));
    if (cancelled_->load()) throw CalcCancelled{};
  }
}

CoreCallbacks ProgressRelay::callbacks(const CoreCallbacks& base) {
  CoreCallbacks cb;
  cb.now_text = base.now_text;
  cb.available_memory = base.available_memory;
  cb.log = [this](const std::string& line) { log(line); };
  cb.progress = [this](int position) { progress(position); };
  cb.message = [this](const std::string& text) { message(text); };
  return cb;
}

// ---- job ------------------------------------------------------------------------

struct BackgroundJob::Run {
  std::thread thread;
  std::atomic<bool> cancel{false};
  std::atomic<bool> ended{false};
  std::shared_ptr<ProgressRelay> relay;
  std::chrono::steady_clock::time_point cancelled_at{};
  std::atomic<int64_t> ended_ns{0};  // steady clock at the end of the thread
};

BackgroundJob::BackgroundJob() = default;

BackgroundJob::~BackgroundJob() {
  cancel();
  for (const auto& r : retired_) {
    r->cancel = true;
    if (r->thread.joinable()) r->thread.join();
  }
}

void BackgroundJob::start(Work work, ProgressRelay::Sinks sinks, std::function<void(std::exception_ptr)> failed) {
  if (current_) cancel();
  reap();
  // MPI, under the multigrid solver, starts on this thread, before a worker
  // uses it.
  hypre_available();
  auto run = std::make_shared<Run>();
  run->relay = std::make_shared<ProgressRelay>(this, std::move(sinks), &run->cancel);
  current_ = run;
  run->thread = std::thread([this, run, work = std::move(work), failed = std::move(failed)] {
    Delivery delivery;
    std::exception_ptr error;
    bool stopped = false;
    try {
      delivery = work(run->cancel, *run->relay);
    } catch (const CalcCancelled&) {
      stopped = true;
    } catch (...) {
      error = std::current_exception();
    }
    run->ended_ns = std::chrono::steady_clock::now().time_since_epoch().count();
    run->ended = true;
    // The outcome goes to the GUI thread; a job that is gone by then takes
    // its queued calls with it.
    QMetaObject::invokeMethod(
        this,
        [this, run, delivery = std::move(delivery), error, stopped, failed] {
          if (run != current_) {
            reap();  // cancelled before it came back
            return;
          }
          run->relay->flush();
          current_.reset();
          if (run->thread.joinable()) run->thread.join();
          // The windows hear of the end however the delivery ends.
          struct Finished {
            BackgroundJob* job;
            ~Finished() { emit job->finished(false); }
          } finished{this};
          if (error) {
            if (failed) failed(error);
          } else if (!stopped && delivery) {
            delivery();
          }
        },
        Qt::QueuedConnection);
  });
  emit started();
}

bool BackgroundJob::cancel() {
  if (!current_) return false;
  std::shared_ptr<Run> run = std::move(current_);
  current_.reset();
  run->cancelled_at = std::chrono::steady_clock::now();
  run->cancel = true;
  last_cancelled_ = run;
  retired_.push_back(run);
  emit finished(true);
  return true;
}

void BackgroundJob::reap() {
  for (auto it = retired_.begin(); it != retired_.end();) {
    if ((*it)->ended) {
      if ((*it)->thread.joinable()) (*it)->thread.join();
      it = retired_.erase(it);
    } else {
      ++it;
    }
  }
}

bool BackgroundJob::wait_for_threads(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    reap();
    if (retired_.empty()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int BackgroundJob::unfinished_threads() const {
  int n = 0;
  for (const auto& r : retired_)
    if (!r->ended) ++n;
  return n;
}

std::chrono::milliseconds BackgroundJob::last_stop_time() const {
  if (!last_cancelled_ || !last_cancelled_->ended) return std::chrono::milliseconds(-1);
  const auto end =
      std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(last_cancelled_->ended_ns.load()));
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - last_cancelled_->cancelled_at);
}

}  // namespace qz1::ui
