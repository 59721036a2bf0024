// The progress window during a calculation: it belongs to the main window (so
// that a window manager keeps it above it), it is the active window, and its
// label "収束状況" is painted while the solver holds the event loop, not only
// once the calculation is over.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWindow>
#include <functional>
#include <string>

#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Counts the paint events of one widget while `armed` is on.
class PaintCounter : public QObject {
 public:
  bool armed = false;
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (armed && event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// What the window looked like at the progress callbacks made while it was
// shown.
struct AtProgress {
  int calls = 0;
  int label_wrong = 0;      // the label not "収束状況" or hidden
  int window_hidden = 0;    // the window not visible
  int not_active = 0;       // another window active
  int label_unpainted = 0;  // a callback that moved the bar without painting the label
};

class ProgressWindowDuringCalculation : public UiTest {
 protected:
  // Wraps the progress callback so that every call the calculation makes
  // while the window is shown is recorded.
  void watch() {
    Form_cg->Label1->installEventFilter(&counter);
    const std::function<void(int)> original = st().cb.progress;
    st().cb.progress = [this, original](int position) {
      const bool shown = Form_cg->isVisible();
      const int before = Form_cg->ProgressBar1->value();
      counter.paints = 0;
      counter.armed = true;
      original(position);
      counter.armed = false;
      if (!shown) return;
      ++seen.calls;
      if (Form_cg->Label1->text() != QString("収束状況") || !Form_cg->Label1->isVisible()) ++seen.label_wrong;
      if (!Form_cg->isVisible()) ++seen.window_hidden;
      if (QApplication::activeWindow() != Form_cg) ++seen.not_active;
      if (Form_cg->ProgressBar1->value() != before && counter.paints == 0) ++seen.label_unpainted;
    };
  }

  PaintCounter counter;
  AtProgress seen;
};

TEST_F(ProgressWindowDuringCalculation, WindowIsOnTopAndItsLabelIsPaintedWhileSolving) {
  main_window().activateWindow();
  QApplication::processEvents();
  watch();
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  ASSERT_GT(seen.calls, 0) << "the calculation reported no progress while the window was shown";
  EXPECT_EQ(seen.label_wrong, 0);
  EXPECT_EQ(seen.window_hidden, 0);
  EXPECT_EQ(seen.not_active, 0);
  EXPECT_EQ(seen.label_unpainted, 0);
  // The window manager is told that the window belongs to the main window.
  ASSERT_NE(Form_cg->windowHandle(), nullptr);
  EXPECT_EQ(Form_cg->windowHandle()->transientParent(), main_window().windowHandle());
}

TEST_F(ProgressWindowDuringCalculation, SecondCalculationShowsTheWindowAgainOnTop) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // The user closes the progress window and brings the main window forward.
  Form_cg->hide();
  main_window().activateWindow();
  QApplication::processEvents();
  watch();
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_GT(seen.calls, 0);
  EXPECT_EQ(seen.label_wrong, 0);
  EXPECT_EQ(seen.window_hidden, 0);
  EXPECT_EQ(seen.not_active, 0);
  EXPECT_EQ(seen.label_unpainted, 0);
}

}  // namespace
}  // namespace qz1::ui::test
