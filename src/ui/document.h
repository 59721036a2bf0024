// The document the windows show: the one model state with its results, and
// what the windows hear when it changes. Commands change the state and then
// tell the document; every window that mirrors it listens to the document
// and refreshes itself, so that no command has to know which windows exist.
//
// The document also runs the calculations. A calculation works on values
// copied from the state when it starts, on a thread of its own; the state is
// changed only when its outcome comes back to the GUI thread. While one runs
// (calculating()), the commands that would change the model or start another
// calculation are refused (refuse_while_calculating) and the windows disable
// them.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <string>

#include "model/model_state.h"
#include "ui/background_job.h"

class QWidget;

namespace qz1::ui {

class DialogService;

// The message for a command refused while a calculation runs.
inline constexpr const char* kCalculatingMessage =
    "計算中は実行できません。計算の終了を待つか、計算状況ウインドウの「中止」で計算を中止してください。";
// The question before the program ends during a calculation.
inline constexpr const char* kQuitWhileCalculatingQuestion = "計算中です。計算を中止して終了しますか？";
// The progress window's log line after a cancelled calculation.
inline constexpr const char* kCancelledLogLine = "計算を中止しました。";

// A copy of st for work off the GUI thread: everything but the arrays of its
// calculation (the mesh's cell arrays and the node temperatures); it keeps
// their sizes, the solution's figures and the indicators, and has calc_alloc
// false (it holds no arrays to release). No calculation reads the previous
// calculation's arrays.
ModelState working_copy(const ModelState& st);

class Document : public QObject {
  Q_OBJECT
 public:
  explicit Document(ModelState& st);
  ~Document() override;

  ModelState& state() { return st_; }
  const ModelState& state() const { return st_; }

  // ---- what the windows hear ----
  // The model, its settings or anything a window mirrors may have changed
  // (after every command).
  void notify_model_changed() { emit modelChanged(); }
  // A calculation's outcome has been put into the state (or it failed).
  void notify_results_changed() { emit resultsChanged(); }
  // The error bars of the results started, moved on a step or came back.
  void notify_error_bars_changed() { emit errorBarsChanged(); }
  // The status line of the results: the calculation's criteria and the
  // error bars as far as they are known ("" when none).
  void set_calculation_status(const std::string& text);
  const std::string& calculation_status() const { return status_; }

  // ---- calculations ----
  bool calculating() const { return job_.running(); }
  // Starts work off the GUI thread (see BackgroundJob). `sinks` get the
  // reports, `failed` an exception that escaped the work; `cancelled` runs
  // when the work is cancelled, on the GUI thread, after the windows have
  // been told.
  void start_calculation(BackgroundJob::Work work, ProgressRelay::Sinks sinks,
                         std::function<void(std::exception_ptr)> failed, std::function<void()> cancelled = {});
  // 中止: the running calculation stops and the state stays as it was. False
  // when none ran.
  bool cancel_calculation();
  // Cancels and waits for every worker thread (at most `timeout`).
  bool cancel_and_wait(std::chrono::milliseconds timeout = std::chrono::minutes(5));
  // Shows kCalculatingMessage and returns true while a calculation runs: the
  // first line of every command that would change the model or calculate.
  bool refuse_while_calculating(DialogService& dialogs, QWidget* parent) const;

  BackgroundJob& job() { return job_; }

 signals:
  void modelChanged();
  void resultsChanged();
  void errorBarsChanged();
  void statusChanged(const QString& text);
  // A calculation started / ended (delivered, failed or cancelled).
  void calculationStarted();
  void calculationFinished(bool cancelled);

 private:
  ModelState& st_;
  std::string status_;
  std::function<void()> on_cancelled_;
  BackgroundJob job_;
};

// Keeps `window` (a window whose commands change the model: the material
// table, the settings, the drawing windows) disabled while a calculation of
// `doc` runs.
void disable_while_calculating(QWidget* window, Document& doc);

}  // namespace qz1::ui
