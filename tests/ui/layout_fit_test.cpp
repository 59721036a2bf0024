// Large models in the windows: the main window shares its height between the
// dimension grids and the model grid so that every grid stays in sight and
// scrolls, and the results window scrolls a page whose lines run past its
// buttons' row. Models that fit keep the layout they always had.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <string>
#include <vector>

#include "results_fixtures.h"
#include "ui/main_window.h"
#include "ui/results/display_modes.h"
#include "ui/results/results_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Row pitch of a dimension grid, the room the fields and the gap between the
// grids take, and the model grid's panel.
constexpr int kRowPitch = 21;
constexpr int kAboveAndBetween = 92;
constexpr int kModelGridPanel = 347 + 2;

struct FitCase {
  const char* name;
  int x_rows, y_rows, room;
};

class GridHeightsFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(GridHeightsFit, KeepsWhatFitsAndSharesWhatDoesNot) {
  const FitCase& c = GetParam();
  const int x = c.x_rows * kRowPitch, y = c.y_rows * kRowPitch;
  const GridHeights h = fit_grid_heights(x, y, c.room);
  const int budget = c.room - kAboveAndBetween - kModelGridPanel;
  if (x + y <= budget) {
    // Everything fits: the heights the grids need, as always.
    EXPECT_EQ(h.x_grid, x);
    EXPECT_EQ(h.y_grid, y);
    return;
  }
  // Never taller than needed, never below the heading and two rows.
  EXPECT_LE(h.x_grid, x);
  EXPECT_LE(h.y_grid, y);
  EXPECT_GE(h.x_grid, std::min(x, 3 * kRowPitch));
  EXPECT_GE(h.y_grid, std::min(y, 3 * kRowPitch));
  // The model grid stays in sight whenever the smallest grids leave room for it.
  if (budget >= 6 * kRowPitch) {
    EXPECT_LE(h.x_grid + h.y_grid, budget);
    // No room is wasted while a grid is cut.
    EXPECT_EQ(h.x_grid + h.y_grid, std::min(budget, x + y));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, GridHeightsFit,
                         ::testing::Values(FitCase{"SmallModel", 2, 2, 648}, FitCase{"FortyColumns", 5, 5, 648},
                                           FitCase{"LargestModel", 51, 51, 648}, FitCase{"NarrowAndTall", 2, 51, 648},
                                           FitCase{"WideAndLow", 51, 2, 648},
                                           FitCase{"LargestModelMaximised", 51, 51, 1000},
                                           FitCase{"TinyWindow", 51, 51, 300}),
                         [](const auto& row) { return std::string(row.param.name); });

class LargeModelLayout : public UiTest {
 protected:
  // New model with these element counts, through モデル入力.
  void enter_counts(int n, int m) {
    TForm_QZ1& w = main_window();
    click(w.SB_new);
    ASSERT_TRUE(type(w.Edit1, std::to_string(n)));
    ASSERT_TRUE(type(w.Edit2, std::to_string(m)));
    click(w.BitBtn1);
    ASSERT_EQ(messages(), std::vector<std::string>{});
  }

  // The widget's frame in the main window's client area.
  QRect in_client(QWidget* wd) {
    QWidget* client = main_window().centralWidget();
    return QRect(wd->mapTo(client, QPoint(0, 0)), wd->size());
  }

  // The last data row of a grid can be brought into its viewport.
  static bool last_row_reachable(TextGridView* g) {
    const QModelIndex last = g->model()->index(g->model()->rowCount() - 1, 0);
    g->scrollTo(last);
    return g->viewport()->rect().contains(g->visualRect(last).center());
  }
};

TEST_F(LargeModelLayout, EveryGridOfTheLargestModelStaysInTheWindowAndScrolls) {
  ASSERT_NO_FATAL_FAILURE(enter_counts(497, 497));
  TForm_QZ1& w = main_window();
  const QRect client = w.centralWidget()->rect();
  for (TextGridView* g : {w.StringGrid1, w.StringGrid2, w.StringGrid3}) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_TRUE(client.contains(in_client(g))) << "grid frame outside the client area";
    EXPECT_GT(g->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(last_row_reachable(g));
  }
  // The panels still stack: the model grid's panel starts where the Y grid's ends.
  EXPECT_EQ(w.Panel3->y(), w.Panel2->y() + w.Panel2->height());
  EXPECT_LE(in_client(w.StringGrid2).bottom(), w.Panel2->geometry().bottom());
}

// The T-junction's widths (0.0125 among them) widen their columns past the
// grid's frame: the grid keeps the height of its scroll bar too, so that both
// rows of values stay in sight without scrolling.
TEST_F(LargeModelLayout, ColumnsWidenedForTheirValuesLeaveEveryRowInSight) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  TForm_QZ1& w = main_window();
  main_window().show();
  QApplication::processEvents();
  for (TextGridView* g : {w.StringGrid1, w.StringGrid2}) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_EQ(g->verticalScrollBar()->maximum(), 0);
    const QModelIndex last = g->model()->index(g->model()->rowCount() - 1, 1);
    EXPECT_TRUE(g->viewport()->rect().contains(g->visualRect(last))) << "the last row is cut";
  }
  // The Y grid's values are wider than its frame; the X grid's fit it as
  // they always did.
  EXPECT_TRUE(w.StringGrid2->horizontalScrollBar()->isVisible());
  EXPECT_EQ(w.StringGrid1->height(), 3 * kRowPitch);
}

TEST_F(LargeModelLayout, ATallerWindowGivesTheGridsTheirFullHeightAgain) {
  // 100 elements: 11 rows of widths a grid, more than the default window holds.
  ASSERT_NO_FATAL_FAILURE(enter_counts(100, 100));
  TForm_QZ1& w = main_window();
  const int full = 11 * kRowPitch;
  EXPECT_LT(w.StringGrid1->height(), full);
  EXPECT_LT(w.StringGrid2->height(), full);

  w.resize(w.width(), w.height() + 400);
  QApplication::processEvents();
  EXPECT_EQ(w.StringGrid1->height(), full);
  EXPECT_EQ(w.StringGrid2->height(), full);
  EXPECT_EQ(w.StringGrid3->height(), 347);
  EXPECT_EQ(w.Panel2->height(), full + kAboveAndBetween + full);

  // And back: shared again, the model grid still inside the window.
  w.resize(w.width(), w.height() - 400);
  QApplication::processEvents();
  EXPECT_LT(w.StringGrid2->height(), full);
  EXPECT_TRUE(w.centralWidget()->rect().contains(in_client(w.StringGrid3)));
}

class ResultsPageScroll : public UiTest {
 protected:
  // Calculates the model file and shows its results page.
  void show_results_of(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(calculate_file(path));
    trigger(main_window().result_disp);
    ASSERT_EQ(Form_output->disp_mode, kDisplayResultsPage);
    QApplication::processEvents();
    Form_output->repaint();  // the bar is fitted while the page paints
    QApplication::processEvents();
  }

  // The bottom of the page's lower lines (KA, βl, K) as the page draws them
  // at the window's page width.
  int bottom_of(const std::string& prefix) {
    const int bar = Form_output->PageScroll->isVisible() ? Form_output->PageScroll->width() : 0;
    RecordingCanvas c(Form_output->width() - bar, Form_output->height(), false);
    ResultsSettings s = Form_output->settings();
    paint_display_mode(c, st(), s, Form_output->disp_mode, Form_output->frameGeometry().width(),
                       Form_output->frameGeometry().height(), Form_output->width() - bar, Form_output->height());
    const TextRec t = c.text_starting(prefix);
    return t.y + QFontMetrics(Form_output->font()).height();
  }
};

TEST_F(ResultsPageScroll, APageOfHundredsOfSectionsScrollsDownToItsLastLines) {
  ASSERT_NO_FATAL_FAILURE(show_results_of(std::string(QZ1_TEST_DATA_DIR) + "/model/many_sections.qz1"));
  QScrollBar* bar = Form_output->PageScroll;
  ASSERT_TRUE(bar->isVisible());
  // The room above the buttons' row, which the page shows at one time.
  const int room = Form_output->Button1->y();
  for (const char* line : {"※平均熱貫流率 KA", "※熱橋係数 βl", "※実質熱貫流率 K"}) {
    SCOPED_TRACE(line);
    const int bottom = bottom_of(line);
    EXPECT_GT(bottom, room) << "the line fits without scrolling: the fixture no longer shows the fault";
    EXPECT_LE(bottom - bar->maximum(), room) << "the line stays below the buttons' row at the end of the bar";
  }

  // Scrolling moves the drawing: the top of the page leaves the window.
  const QImage top = Form_output->grab().toImage();
  bar->setValue(bar->maximum());
  QApplication::processEvents();
  const QImage end = Form_output->grab().toImage();
  EXPECT_NE(top.copy(0, 0, top.width() / 2, 40), end.copy(0, 0, end.width() / 2, 40));
}

TEST_F(ResultsPageScroll, APageThatFitsHasNoBarAndAModelThatFitsAfterwardsDropsIt) {
  ASSERT_NO_FATAL_FAILURE(show_results_of(std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1"));
  EXPECT_FALSE(Form_output->PageScroll->isVisible());

  ASSERT_NO_FATAL_FAILURE(show_results_of(std::string(QZ1_TEST_DATA_DIR) + "/model/many_sections.qz1"));
  ASSERT_TRUE(Form_output->PageScroll->isVisible());
  ASSERT_NO_FATAL_FAILURE(show_results_of(std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1"));
  EXPECT_FALSE(Form_output->PageScroll->isVisible());
}

}  // namespace
}  // namespace qz1::ui::test
