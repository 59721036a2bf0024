// The magnified view opened on the T-junction drawing: centred on the drawn
// lines, moved by dragging with the right or middle button (which does not
// paint), and placed beside the drawing-to-model window instead of over the
// main window.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "dxf/zoom_view.h"
#include "ui/colour_swatch.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/ui_fixture.h"
#include "ui/zoom_window.h"

namespace qz1::ui::test {
namespace {

class MagnifiedViewPlacement : public UiTest {
 protected:
  void SetUp() override {
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->material_candidates = {QZ1_MATERIAL_FILE};
    create_windows();
  }
  TForm_cal2d& cal() { return *Form_cal2d; }
  TForm_zoom& zoom() { return *Form_zoom; }

  void open_t_junction() {
    dialogs.answer_open(std::string(QZ1_EXAMPLES_DIR) + "/t_junction.dxf");
    click(main_window().SB_open_dxf);
    ASSERT_EQ(messages(), std::vector<std::string>{});
    ASSERT_TRUE(cal().drawing().loaded());
  }
  void magnify() {
    click(cal().SpeedButton6);
    ASSERT_TRUE(zoom().isVisible());
  }

  // The bounding box of the drawn lines.
  QRectF drawing_extent() {
    const auto& lines = cal().drawing().lines;
    float x0 = lines.front().x1, x1 = x0, y0 = lines.front().y1, y1 = y0;
    for (const auto& l : lines) {
      x0 = std::min({x0, l.x1, l.x2});
      x1 = std::max({x1, l.x1, l.x2});
      y0 = std::min({y0, l.y1, l.y2});
      y1 = std::max({y1, l.y1, l.y2});
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
  }
  // The width and height of the drawing's cell that holds (x, y).
  QSizeF cell_at(float x, float y) {
    const Drawing& d = cal().drawing();
    auto span = [](const std::vector<float>& g, float v) {
      for (size_t k = 0; k + 1 < g.size(); ++k)
        if (v >= g[k] && v <= g[k + 1]) return g[k + 1] - g[k];
      return 0.0f;
    };
    return QSizeF(span(d.grid_x, x), span(d.grid_y, y));
  }
};

TEST_F(MagnifiedViewPlacement, OpensCentredOnTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  ASSERT_NO_FATAL_FAILURE(magnify());
  const QPointF centre = drawing_extent().center();
  const QSizeF cell = cell_at(static_cast<float>(centre.x()), static_cast<float>(centre.y()));
  ASSERT_GT(cell.width(), 0);
  ASSERT_GT(cell.height(), 0);
  const ZoomView& v = zoom().view();
  EXPECT_NEAR(v.view_cx, centre.x(), cell.width());
  EXPECT_NEAR(v.view_cy, centre.y(), cell.height());
  // The view shows the middle of the drawing, not its lower left corner.
  EXPECT_GT(v.view_x0, 0.0f);
  EXPECT_GT(v.view_y0, 0.0f);
}

TEST_F(MagnifiedViewPlacement, OpenedAgainAfterPanningItIsCentredAgain) {
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  ASSERT_NO_FATAL_FAILURE(magnify());
  const ZoomView first = zoom().view();
  for (int n = 0; n < 3; ++n) QTest::mouseClick(zoom().Panel_left, Qt::LeftButton);
  ASSERT_NE(zoom().view().view_cx, first.view_cx);
  zoom().hide();
  ASSERT_NO_FATAL_FAILURE(magnify());
  EXPECT_FLOAT_EQ(zoom().view().view_cx, first.view_cx);
  EXPECT_FLOAT_EQ(zoom().view().view_cy, first.view_cy);
}

struct DragCase {
  const char* name;
  Qt::MouseButton button;
  QPoint by;  // pixels the mouse moves
};
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << c.name;
}

class MagnifiedViewDrag : public MagnifiedViewPlacement, public ::testing::WithParamInterface<DragCase> {};

TEST_P(MagnifiedViewDrag, MovesTheViewByTheDraggedDistanceWithoutPainting) {
  const DragCase& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  ASSERT_NO_FATAL_FAILURE(magnify());
  // Magnified so that a drag stays well inside the drawing; a material picked,
  // so that a painting click would paint.
  click(zoom().Zoom_in);
  click(zoom().Zoom_in);
  QTest::mouseClick(Form_mat->swatches[1], Qt::LeftButton);
  const ZoomView before = zoom().view();
  const std::vector<uint32_t> drawing_before = [this] {
    std::vector<uint32_t> out;
    const Drawing& d = cal().drawing();
    for (int i = 0; i < d.cells.cols(); ++i)
      for (int j = 0; j < d.cells.rows(); ++j) out.push_back(d.cells.colour(i, j));
    return out;
  }();

  QWidget* view = zoom().Image1;
  const QPoint from = view->rect().center();
  const QPoint mid = from + k.by / 2;
  const QPoint to = from + k.by;
  QTest::mousePress(view, k.button, {}, from);
  QTest::mouseMove(view, mid);
  // Half-way the view has followed half the distance.
  EXPECT_NEAR(zoom().view().view_cx, before.view_cx - (k.by.x() / 2) / before.zoom_scale, 1e-3);
  QTest::mouseMove(view, to);
  QTest::mouseRelease(view, k.button, {}, to);

  const ZoomView& after = zoom().view();
  EXPECT_FLOAT_EQ(after.zoom_scale, before.zoom_scale);
  // The drawing follows the mouse: right and down in pixels is left and up
  // in drawing units for the view's centre.
  EXPECT_NEAR(after.view_cx, before.view_cx - k.by.x() / before.zoom_scale, 1e-3);
  EXPECT_NEAR(after.view_cy, before.view_cy + k.by.y() / before.zoom_scale, 1e-3);
  // Nothing painted, no message.
  EXPECT_EQ(messages(), std::vector<std::string>{});
  const Drawing& d = cal().drawing();
  size_t n = 0;
  for (int i = 0; i < d.cells.cols(); ++i)
    for (int j = 0; j < d.cells.rows(); ++j) EXPECT_EQ(d.cells.colour(i, j), drawing_before[n++]) << i << "," << j;
  // Dragged back, the view shows what it showed before.
  QTest::mousePress(view, k.button, {}, to);
  QTest::mouseMove(view, from);
  QTest::mouseRelease(view, k.button, {}, from);
  EXPECT_NEAR(zoom().view().view_cx, before.view_cx, 1e-3);
  EXPECT_NEAR(zoom().view().view_cy, before.view_cy, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Buttons, MagnifiedViewDrag,
                         ::testing::Values(DragCase{"RightToTheUpperLeft", Qt::RightButton, QPoint(-40, -30)},
                                           DragCase{"RightToTheLowerRight", Qt::RightButton, QPoint(50, 20)},
                                           DragCase{"MiddleAcross", Qt::MiddleButton, QPoint(36, -24)}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MagnifiedViewPlacement, DragStopsAtTheDrawingsEdge) {
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  ASSERT_NO_FATAL_FAILURE(magnify());
  QWidget* view = zoom().Image1;
  const QPoint from = view->rect().center();
  // Far to the right: the view's left edge reaches the drawing's left end.
  QTest::mousePress(view, Qt::RightButton, {}, from);
  QTest::mouseMove(view, from + QPoint(5000, 0));
  QTest::mouseRelease(view, Qt::RightButton, {}, from + QPoint(5000, 0));
  EXPECT_FLOAT_EQ(zoom().view().view_x0, 0.0f);
}

TEST_F(MagnifiedViewPlacement, ToolTipTellsHowToMoveTheView) {
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  ASSERT_NO_FATAL_FAILURE(magnify());
  for (const QString& tip : {zoom().toolTip(), zoom().Image1->toolTip()}) {
    EXPECT_TRUE(tip.contains("ドラッグ")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("右")) << tip.toStdString();
  }
}

// Where the drawing-to-model window and the main window stand when the view
// is opened, as fractions of the screen's available area.
struct Arrangement {
  const char* name;
  QPointF main_at;  // top left of the main window
  QPointF cal_at;   // top left of the drawing window
};
void PrintTo(const Arrangement& a, std::ostream* os) {
  *os << a.name;
}

class MagnifiedViewBeside : public MagnifiedViewPlacement, public ::testing::WithParamInterface<Arrangement> {};

TEST_P(MagnifiedViewBeside, OpensBesideTheDrawingWindowAndClearOfTheMainWindow) {
  const Arrangement& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  auto at = [&avail](QPointF f) {
    return QPoint(avail.left() + static_cast<int>(f.x() * avail.width()),
                  avail.top() + static_cast<int>(f.y() * avail.height()));
  };
  // A small main window and a view made smaller after its first opening, so
  // that the screen has room for the three windows.
  ASSERT_NO_FATAL_FAILURE(magnify());
  zoom().resize(avail.height() * 3 / 8, avail.height() * 3 / 8);
  QApplication::processEvents();
  zoom().hide();
  main_window().setMinimumSize(0, 0);
  main_window().resize(avail.width() / 4, avail.height() / 4);
  main_window().move(at(k.main_at));
  cal().move(at(k.cal_at));
  QApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(magnify());
  QApplication::processEvents();

  const QRect view = zoom().frameGeometry();
  const QRect main = main_window().frameGeometry();
  const QRect drawing = cal().frameGeometry();
  ASSERT_FALSE(main.intersects(drawing)) << "the arrangement itself overlaps";
  EXPECT_TRUE(avail.contains(view));
  EXPECT_FALSE(view.intersects(main));
  EXPECT_FALSE(view.intersects(drawing));
  // Beside it: touching one of its sides.
  const bool beside = view.left() == drawing.right() + 1 || view.right() + 1 == drawing.left() ||
                      view.top() == drawing.bottom() + 1 || view.bottom() + 1 == drawing.top();
  EXPECT_TRUE(beside) << "view " << view.x() << "," << view.y() << " " << view.width() << "x" << view.height()
                      << ", drawing " << drawing.x() << "," << drawing.y() << " " << drawing.width() << "x"
                      << drawing.height() << ", main " << main.x() << "," << main.y() << " " << main.width() << "x"
                      << main.height();
}

INSTANTIATE_TEST_SUITE_P(Windows, MagnifiedViewBeside,
                         ::testing::Values(Arrangement{"MainTopLeftDrawingBelowIt", QPointF(0, 0), QPointF(0, 0.3)},
                                           Arrangement{"DrawingAtTheRightEdge", QPointF(0, 0.7), QPointF(0.49, 0)},
                                           Arrangement{"MainBelowRightOfTheDrawing", QPointF(0.6, 0.6), QPointF(0, 0)},
                                           Arrangement{"MainRightOfTheDrawing", QPointF(0.55, 0), QPointF(0, 0)}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(MagnifiedViewPlacement, StaysOnTheScreenWhenThereIsNoRoomBeside) {
  ASSERT_NO_FATAL_FAILURE(open_t_junction());
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  // The drawing window in the middle of a screen it almost fills.
  cal().move(avail.center() - QPoint(cal().frameGeometry().width() / 2, cal().frameGeometry().height() / 2));
  ASSERT_NO_FATAL_FAILURE(magnify());
  EXPECT_TRUE(avail.contains(zoom().frameGeometry()));
}

}  // namespace
}  // namespace qz1::ui::test
