// The calculation off the GUI thread: the windows go on working while it
// runs, 中止 stops it at once and leaves the document as it was, closing the
// program asks first, and the reports reach the progress window thinned out.
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "model/results_stamp.h"
#include "solver/calculate.h"
#include "ui/background_job.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/progress_window.h"
#include "ui/psi_window.h"
#include "ui/results/results_window.h"
#include "ui/results/stale_results.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Clock = std::chrono::steady_clock;

long long ms_since(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What a calculation may change in the document, taken before and compared
// after.
struct DocumentSnapshot {
  std::vector<float> tem;
  std::vector<double> theta;
  int nnode = 0;
  int refine = 0;
  bool converged = false;
  Indicators indicators;
  float ka = 0;
  ResultsStamp inputs;
  std::string status;
  QImage results_window;
};

class CalculationWorker : public UiTest {
 protected:
  // The T-junction calculated at its own mesh, then set to a mesh of about
  // 4.5·10^5 nodes solved by the ICCG: a calculation of several seconds.
  void calculate_then_prepare_long_one() {
    ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
    ASSERT_TRUE(Form_output->isVisible());
    st().refine = 24;
    st().solver = SolverChoice::Iccg;
    refresh_windows(*ctx);
    QApplication::processEvents();
  }

  DocumentSnapshot snapshot() {
    QApplication::processEvents();
    DocumentSnapshot s;
    s.tem.assign(st().solution.tem.data(), st().solution.tem.data() + st().mesh.nnode);
    s.theta = st().solution.theta;
    s.nnode = st().mesh.nnode;
    s.refine = st().refine;
    s.converged = st().solution.converged;
    s.indicators = st().indicators;
    s.ka = st().checked.ka;
    s.inputs = stamp_of_results(st(), form(), refinement_mode(*ctx));
    s.status = Form_output->calculation_status();
    s.results_window = Form_output->grab().toImage();
    return s;
  }

  void expect_unchanged(const DocumentSnapshot& before) {
    const DocumentSnapshot now = snapshot();
    EXPECT_EQ(now.nnode, before.nnode);
    EXPECT_TRUE(now.tem == before.tem) << "the node temperatures changed";
    EXPECT_TRUE(now.theta == before.theta);
    EXPECT_EQ(now.refine, before.refine);
    EXPECT_EQ(now.converged, before.converged);
    EXPECT_EQ(std::memcmp(&now.indicators, &before.indicators, sizeof(Indicators)), 0) << "the indicators changed";
    EXPECT_EQ(now.ka, before.ka);
    EXPECT_TRUE(now.inputs == before.inputs) << "the model or its settings changed";
    EXPECT_EQ(now.status, before.status);
    EXPECT_TRUE(now.results_window == before.results_window) << "the results window shows something else";
  }

  // Starts the long calculation with BitBtn5 and waits until its solver
  // reports progress (the GUI sink of the progress has been called `calls`
  // times).
  void start_and_wait_for_the_solver(int calls = 3) {
    auto seen = std::make_shared<int>(0);
    const std::function<void(int)> original = st().cb.progress;
    st().cb.progress = [seen, original](int position) {
      ++*seen;
      if (original) original(position);
    };
    QTest::mouseClick(main_window().BitBtn5, Qt::LeftButton);
    ASSERT_TRUE(ctx->doc.calculating());
    ASSERT_TRUE(QTest::qWaitFor([&] { return *seen >= calls; }, 60000)) << "the solver reported no progress";
    ASSERT_TRUE(ctx->doc.calculating()) << "the calculation is too short for the test";
  }
};

TEST_F(CalculationWorker, CancelStopsWithinHalfASecondAndLeavesTheDocument) {
  ASSERT_NO_FATAL_FAILURE(calculate_then_prepare_long_one());
  const DocumentSnapshot before = snapshot();
  ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_solver());
  ASSERT_TRUE(Form_cg->CancelButton->isEnabled());

  const Clock::time_point pressed = Clock::now();
  QTest::mouseClick(Form_cg->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(ctx->doc.calculating()) << "the windows are released at once";
  const long long released = ms_since(pressed);
  // The worker itself ends at the solver's next iteration.
  ASSERT_TRUE(QTest::qWaitFor([&] { return ctx->doc.job().unfinished_threads() == 0; }, 10000));
  const long long stopped = ms_since(pressed);
  std::printf("cancel: windows released after %lld ms, worker ended after %lld ms (job: %lld ms)\n", released, stopped,
              static_cast<long long>(ctx->doc.job().last_stop_time().count()));
  EXPECT_LT(stopped, 500);
  EXPECT_GE(ctx->doc.job().last_stop_time().count(), 0);
  EXPECT_LT(ctx->doc.job().last_stop_time().count(), 500);

  // Nothing arrives later either.
  QTest::qWait(200);
  expect_unchanged(before);
  EXPECT_TRUE(Form_cg->Memo1->toPlainText().endsWith("計算を中止しました。"));
  EXPECT_FALSE(Form_cg->CancelButton->isEnabled());
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // The commands are back.
  EXPECT_TRUE(main_window().BitBtn5->isEnabled());
  EXPECT_TRUE(Form_mat->isEnabled());
}

TEST_F(CalculationWorker, EscInTheProgressWindowCancelsToo) {
  ASSERT_NO_FATAL_FAILURE(calculate_then_prepare_long_one());
  const DocumentSnapshot before = snapshot();
  ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_solver());
  QTest::keyClick(Form_cg, Qt::Key_Escape);
  EXPECT_FALSE(ctx->doc.calculating());
  EXPECT_TRUE(Form_cg->isVisible()) << "Esc stops the calculation, it does not close the log";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ctx->doc.job().unfinished_threads() == 0; }, 10000));
  expect_unchanged(before);
  // Without a calculation Esc closes the window as before.
  QTest::keyClick(Form_cg, Qt::Key_Escape);
  EXPECT_FALSE(Form_cg->isVisible());
}

TEST_F(CalculationWorker, WindowsKeepWorkingWhileItRuns) {
  ASSERT_NO_FATAL_FAILURE(calculate_then_prepare_long_one());
  PaintCounter main_paints;
  PaintCounter results_paints;
  main_window().centralWidget()->installEventFilter(&main_paints);
  Form_output->installEventFilter(&results_paints);
  const int log_lines = Form_cg->Memo1->document()->blockCount();
  ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_solver());

  bool fired = false;
  bool fired_while_calculating = false;
  QTimer::singleShot(30, [&] {
    fired = true;
    fired_while_calculating = ctx->doc.calculating();
  });
  main_paints.paints = 0;
  results_paints.paints = 0;
  main_window().centralWidget()->update();
  Form_output->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return fired && main_paints.paints > 0 && results_paints.paints > 0; }, 5000));
  EXPECT_TRUE(fired_while_calculating);
  ASSERT_TRUE(ctx->doc.calculating());
  // The progress window shows the log of this calculation as it comes.
  EXPECT_GT(Form_cg->Memo1->document()->blockCount(), log_lines);
  EXPECT_TRUE(Form_cg->Memo1->toPlainText().contains("計算開始時刻"));

  // What would change the model or calculate again is off or refused.
  TForm_QZ1& w = main_window();
  EXPECT_FALSE(w.BitBtn5->isEnabled());
  EXPECT_FALSE(w.SB_cal_tbc->isEnabled());
  EXPECT_FALSE(w.N1->isEnabled());
  EXPECT_TRUE(w.StringGrid3->isVisible());
  EXPECT_FALSE(w.StringGrid3->editing());
  EXPECT_TRUE(w.Edit3->isReadOnly());
  EXPECT_FALSE(Form_mat->isEnabled());
  EXPECT_FALSE(Form_set_tem->isEnabled());
  QTest::keyClick(&w, Qt::Key_F9);
  w.BitBtn2Click();
  EXPECT_EQ(messages(), std::vector<std::string>{kCalculatingMessage});
  // The results shown so far can still be looked at.
  EXPECT_TRUE(w.result_disp->isEnabled());
  EXPECT_TRUE(w.SB_disp->isEnabled());

  QTest::mouseClick(Form_cg->CancelButton, Qt::LeftButton);
  EXPECT_FALSE(ctx->doc.calculating());
}

// Closing the program during a calculation asks; いいえ goes on calculating,
// はい stops the calculation, joins its thread and ends the program.
struct QuitCase {
  const char* name;
  std::function<void(TForm_QZ1&)> quit;
};

class QuitWhileCalculating : public CalculationWorker, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitWhileCalculating, AsksAndNoGoesOn) {
  ASSERT_NO_FATAL_FAILURE(calculate_then_prepare_long_one());
  const DocumentSnapshot before = snapshot();
  ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_solver());

  dialogs.answer_question(Reply::No);
  GetParam().quit(main_window());
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].text, kQuitWhileCalculatingQuestion);
  EXPECT_EQ(dialogs.questions()[0].window, "Form_QZ1");
  EXPECT_TRUE(exit_codes.empty());
  EXPECT_TRUE(ctx->doc.calculating()) << "いいえ keeps the calculation running";
  EXPECT_TRUE(main_window().isVisible());

  dialogs.answer_question(Reply::Yes);
  const Clock::time_point asked = Clock::now();
  GetParam().quit(main_window());
  EXPECT_EQ(dialogs.questions().size(), 2u);
  EXPECT_EQ(exit_codes, std::vector<int>{0});
  EXPECT_FALSE(ctx->doc.calculating());
  EXPECT_EQ(ctx->doc.job().unfinished_threads(), 0) << "the thread is joined before the program ends";
  EXPECT_LT(ms_since(asked), 500);
  expect_unchanged(before);
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitWhileCalculating,
                         ::testing::Values(QuitCase{"CloseButton", [](TForm_QZ1& w) { w.close(); }},
                                           QuitCase{"ExitMenu", [](TForm_QZ1& w) { w.Exit1->trigger(); }}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CalculationWorker, QuittingWithoutACalculationAsksNothing) {
  main_window().close();
  EXPECT_TRUE(dialogs.questions().empty());
  EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(CalculationWorker, ANewCalculationAfterACancelGivesTheResultsOfACalculationNotCancelled) {
  ASSERT_NO_FATAL_FAILURE(calculate_then_prepare_long_one());
  ASSERT_NO_FATAL_FAILURE(start_and_wait_for_the_solver());
  QTest::mouseClick(Form_cg->CancelButton, Qt::LeftButton);
  // Back to the model's own mesh: the results are those of the first
  // calculation, to the bit.
  st().refine = 1;
  st().solver = SolverChoice::Auto;
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  const std::vector<float> first(st().solution.tem.data(), st().solution.tem.data() + st().mesh.nnode);
  const Indicators first_indicators = st().indicators;
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(std::vector<float>(st().solution.tem.data(), st().solution.tem.data() + st().mesh.nnode) == first);
  EXPECT_EQ(std::memcmp(&st().indicators, &first_indicators, sizeof(Indicators)), 0);
  EXPECT_EQ(ctx->doc.job().unfinished_threads(), 0);
}

// ---- the relay of the reports ------------------------------------------------------

TEST(ProgressRelayTest, ThinsProgressKeepsOrderAndEveryLogLine) {
  QObject receiver;
  std::atomic<bool> cancelled{false};
  std::vector<std::string> seen;
  ProgressRelay::Sinks sinks;
  sinks.log = [&](const std::string& l) { seen.push_back("log " + l); };
  sinks.progress = [&](int p) { seen.push_back("p " + std::to_string(p)); };
  sinks.step = [&](int r, int) { seen.push_back("step " + std::to_string(r)); };
  auto relay = std::make_shared<ProgressRelay>(&receiver, sinks, &cancelled);

  // A solve of 200000 iterations in a few milliseconds, between two log
  // lines, while the GUI thread keeps its event loop going.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    relay->step(2, 1);
    relay->log("start");
    for (int i = 1; i <= 200000; ++i) relay->progress(i / 2000);
    relay->log("end");
    done = true;
  });
  const Clock::time_point t0 = Clock::now();
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  worker.join();
  relay->flush();
  const long long elapsed = ms_since(t0) + 1;

  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front(), "step 2");
  EXPECT_EQ(seen[1], "log start");
  EXPECT_EQ(seen.back(), "log end");
  EXPECT_EQ(seen[seen.size() - 2], "p 100") << "the last position comes before the line after it";
  // At most two positions a batch, and batches no more often than the
  // interval allows (plus the two log lines and the step).
  const long long progress_seen = static_cast<long long>(seen.size()) - 3;
  EXPECT_LE(relay->batches_posted(), elapsed / ProgressRelay::kProgressInterval.count() + 4);
  EXPECT_LE(progress_seen, 2 * (relay->batches_posted() + 1));
  int last = -1;
  for (const std::string& s : seen)
    if (s.rfind("p ", 0) == 0) {
      const int p = std::stoi(s.substr(2));
      EXPECT_GE(p, last) << "positions out of order";
      last = p;
    }
}

TEST(ProgressRelayTest, NothingIsHandedOnAfterACancel) {
  QObject receiver;
  std::atomic<bool> cancelled{false};
  int calls = 0;
  ProgressRelay::Sinks sinks;
  sinks.log = [&](const std::string&) { ++calls; };
  auto relay = std::make_shared<ProgressRelay>(&receiver, sinks, &cancelled);
  relay->log("queued");
  cancelled = true;
  relay->log("after");
  QCoreApplication::processEvents();
  relay->flush();
  EXPECT_EQ(calls, 0);
  // A message the worker would wait for ends the work instead.
  EXPECT_THROW(relay->message("x"), CalcCancelled);
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace qz1::ui::test
