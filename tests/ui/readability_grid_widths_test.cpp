// Column widths of the main window's grids that follow their texts: a value or
// a column number wider than the design width widens its column so that it is
// shown whole; short texts leave the design width (45 pixels for dimensions,
// 15 for model cells) as it is.
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <string>

#include "model/model_state.h"
#include "ui/main_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// The width the item delegate asks for to show data cell (col, row) whole,
// plus the grid line right of the cell.
int data_width_needed(TextGridView* g, int col, int row) {
  QStyleOptionViewItem opt;
  opt.initFrom(g->viewport());
  opt.font = g->font();
  opt.fontMetrics = QFontMetrics(g->font());
  opt.widget = g;
  const QModelIndex idx = g->grid_model()->index(row - 1, col - 1);
  return g->itemDelegate()->sizeHint(opt, idx).width() + (g->showGrid() ? 1 : 0);
}

// A fixed cell's text starts 2 pixels in and needs 1 more before the grid line.
int fixed_width_needed(TextGridView* g, const std::string& text) {
  return QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance(QString::fromStdString(text)) + 3;
}

class GridWidths : public UiTest {
 protected:
  void build(int n, int m) {
    TForm_QZ1& w = main_window();
    ASSERT_TRUE(type(w.Edit1, std::to_string(n)));
    ASSERT_TRUE(type(w.Edit2, std::to_string(m)));
    click(w.BitBtn1);
    ASSERT_EQ(messages(), std::vector<std::string>{});
  }
};

struct DimensionCase {
  const char* name;
  const char* text;
  bool wider;  // wider than the 45-pixel design width
};
void PrintTo(const DimensionCase& c, std::ostream* os) {
  *os << c.name;
}

class GridWidthsDimension : public GridWidths, public ::testing::WithParamInterface<DimensionCase> {};

TEST_P(GridWidthsDimension, ValueIsShownWholeAndShortValuesKeepTheDesignWidth) {
  const DimensionCase& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(build(3, 3));
  TForm_QZ1& w = main_window();
  for (TextGridView* g : {w.StringGrid1, w.StringGrid2}) {
    SCOPED_TRACE(g->objectName().toStdString());
    ASSERT_TRUE(set_cell(g, 2, 1, k.text));
    ASSERT_EQ(cell(g, 2, 1), k.text);
    EXPECT_GE(g->col_width(2), data_width_needed(g, 2, 1));
    if (k.wider)
      EXPECT_GT(g->col_width(2), 45);
    else
      EXPECT_EQ(g->col_width(2), 45);
    // The neighbours keep their width.
    EXPECT_EQ(g->col_width(1), 45);
    EXPECT_EQ(g->col_width(3), 45);
  }
}

INSTANTIATE_TEST_SUITE_P(Values, GridWidthsDimension,
                         ::testing::Values(DimensionCase{"FourDecimals", "0.0125", true},
                                           DimensionCase{"LongNumber", "1234.56789", true},
                                           DimensionCase{"Short", "0.5", false}, DimensionCase{"Empty", "", false}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(GridWidths, ColumnNarrowsBackToTheDesignWidthWhenTheValueIsShortened) {
  ASSERT_NO_FATAL_FAILURE(build(2, 1));
  TForm_QZ1& w = main_window();
  ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "0.0125"));
  ASSERT_GT(w.StringGrid1->col_width(1), 45);
  ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "0.1"));
  EXPECT_EQ(w.StringGrid1->col_width(1), 45);
}

TEST_F(GridWidths, ColumnFollowsTheValueWhileItIsTyped) {
  ASSERT_NO_FATAL_FAILURE(build(2, 1));
  TForm_QZ1& w = main_window();
  TextGridView* g = w.StringGrid1;
  g->select_cell(1, 1);
  QTest::keyClick(g, Qt::Key_F2);
  auto* editor = g->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "0.0125");
  // No Return yet: the cell already holds the text and its column fits it.
  ASSERT_EQ(cell(g, 1, 1), "0.0125");
  EXPECT_GE(g->col_width(1), data_width_needed(g, 1, 1));
  EXPECT_GT(g->col_width(1), 45);
}

TEST_F(GridWidths, ModelGridColumnNumbersAreShownWhole) {
  // The largest model: column numbers up to 497, row numbers up to 120.
  ASSERT_NO_FATAL_FAILURE(build(kMaxInnerCount, 120));
  TextGridView* g = main_window().StringGrid3;
  struct Header {
    int col;
    std::string text;
  };
  for (const Header& h : {Header{2, "1"}, Header{10, "9"}, Header{11, "10"}, Header{100, "99"}, Header{101, "100"},
                          Header{kMaxInnerCount + 1, std::to_string(kMaxInnerCount)}}) {
    SCOPED_TRACE(h.text);
    ASSERT_EQ(cell(g, h.col, 0), h.text);
    EXPECT_GE(g->col_width(h.col), fixed_width_needed(g, h.text));
  }
  // One digit fits the 15-pixel design width, which stays; the border ring
  // keeps its 18 pixels.
  EXPECT_EQ(g->col_width(2), 15);
  EXPECT_EQ(g->col_width(10), 15);
  EXPECT_EQ(g->col_width(1), 18);
  EXPECT_EQ(g->col_width(kMaxInnerCount + 2), 18);
  // The fixed column takes the widest row number.
  ASSERT_EQ(cell(g, 0, 121), "120");
  EXPECT_GE(g->col_width(0), fixed_width_needed(g, "120"));
}

TEST_F(GridWidths, RebuiltGridStartsFromTheDesignWidthsAgain) {
  ASSERT_NO_FATAL_FAILURE(build(12, 1));
  TextGridView* g = main_window().StringGrid3;
  ASSERT_GT(g->col_width(12), 15);  // "11"
  // New: a smaller model, whose column 12 is the right border ring.
  TForm_QZ1& w = main_window();
  trigger(w.N2);
  ASSERT_NO_FATAL_FAILURE(build(3, 1));
  EXPECT_EQ(g->col_width(2), 15);
  EXPECT_EQ(g->col_width(4), 15);
  EXPECT_EQ(g->col_width(5), 18);
}

TEST_F(GridWidths, DraggedWidthIsTheNewDesignWidth) {
  ASSERT_NO_FATAL_FAILURE(build(12, 1));
  TextGridView* g = main_window().StringGrid3;
  // Dragged narrower than its number: the number still shows whole.
  g->horizontalHeader()->resizeSection(10, 6);
  EXPECT_GE(g->col_width(11), fixed_width_needed(g, "10"));
  // Dragged wider: kept through the next sync.
  g->horizontalHeader()->resizeSection(10, 40);
  g->sync();
  EXPECT_EQ(g->col_width(11), 40);
}

}  // namespace
}  // namespace qz1::ui::test
