// The drawing windows driven as a user drives them: a DXF drawing opened
// through the main window's command, its regions painted by clicks with the
// materials picked in the material window, converted into the main window's
// model and calculated; the errors on the way; the colour change of a
// material; and the magnified view with its zoom, its edge bars and its
// painting clicks.
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/zoom_view.h"
#include "materials/material_table.h"
#include "model/matrix_qz1.h"
#include "text/text_file.h"
#include "ui/colour_swatch.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/memo_windows.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"
#include "ui/zoom_window.h"

namespace qz1::ui::test {
namespace {

using Kind = ScriptedDialogService::Kind;
using Messages = std::vector<std::string>;

std::string example(const char* file) {
  return std::string(QZ1_EXAMPLES_DIR) + "/" + file;
}

// A small DXF file of horizontal and vertical LINE entities (x1 y1 x2 y2).
struct Seg {
  double x1, y1, x2, y2;
};
std::string dxf_of(const std::vector<Seg>& segs) {
  std::string s = "0\nSECTION\n2\nENTITIES\n";
  char buf[200];
  for (const Seg& g : segs) {
    std::snprintf(buf, sizeof buf, "0\nLINE\n8\n0\n10\n%g\n20\n%g\n11\n%g\n21\n%g\n", g.x1, g.y1, g.x2, g.y2);
    s += buf;
  }
  return s + "0\nENDSEC\n0\nEOF\n";
}

// An example drawing with the material of every cell, top row first, as the
// user paints it.
struct Layout {
  const char* name;
  const char* file;
  std::vector<std::string> rows;
  int regions;  // clicks that paint the whole drawing
  int wall_type;
  const char* pitch;
};

void PrintTo(const Layout& l, std::ostream* os) {
  *os << l.name;
}

const Layout kPlainWall{"plain_wall", "plain_wall.dxf", {"ZXZ", "Z3Z", "Z1Z", "ZDZ", "Z9Z", "ZVZ"}, 8, 1, "0.91"};
const Layout kTJunction{
    "t_junction", "t_junction.dxf", {"XXXXX", "Z333Z", "Z111Z", "ZD1DZ", "Z919Z", "VV1VV", "VVZVV"}, 12, 2, "2.9"};

// Cells of the plain wall (column, row from the bottom).
constexpr int kMortarRow = 4;
constexpr int kConcreteRow = 3;
constexpr int kInsulationRow = 2;

class DrawingWindows : public UiTest {
 protected:
  void SetUp() override {
    // The default material file: the example drawings are of a wall whose
    // U-value is known with its values.
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->material_candidates = {QZ1_MATERIAL_FILE};
    create_windows();
  }

  TForm_cal2d& cal() { return *Form_cal2d; }
  TForm_zoom& zoom() { return *Form_zoom; }

  // Opens a drawing with the main window's DXF command, the dialog answered.
  void open(const std::string& path) {
    dialogs.answer_open(path);
    click(main_window().SB_open_dxf);
  }
  // Picks a material for painting: a left click on its swatch.
  void pick(char symbol) { QTest::mouseClick(Form_mat->swatches[k(symbol)], Qt::LeftButton); }
  static size_t k(char symbol) { return static_cast<size_t>(symbol_index(symbol)); }
  uint32_t colour_of(char symbol) { return st().input.mat_table[k(symbol)].colour; }

  Pixel centre(int i, int j) { return cell_centre_pixel(cal().drawing(), cal().draw_scale(), i, j); }
  uint32_t pixel(Pixel p) { return picture_pixel(cal().image1(), p.x, p.y); }
  void click_picture(Pixel p) { QTest::mouseClick(cal().Image1, Qt::LeftButton, {}, QPoint(p.x, p.y)); }
  void paint_cell(char symbol, int i, int j) {
    pick(symbol);
    click_picture(centre(i, j));
  }

  // Paints the drawing as the layout says: a click in every cell whose
  // material is not yet the layout's; one click paints a whole region.
  int paint(const Layout& lay) {
    int clicks = 0;
    const int rows = static_cast<int>(lay.rows.size());
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < static_cast<int>(lay.rows[0].size()); ++i) {
        const char sym = lay.rows[static_cast<size_t>(rows - 1 - j)][static_cast<size_t>(i)];
        if (st().input.model[i][j] == symbol_index(sym)) continue;
        SCOPED_TRACE(testing::Message() << "cell " << i << "," << j << " " << sym);
        EXPECT_NE(pixel(centre(i, j)), 0u) << "the middle of a cell lies inside its region";
        paint_cell(sym, i, j);
        EXPECT_EQ(pixel(centre(i, j)), colour_of(sym));
        ++clicks;
      }
    }
    return clicks;
  }

  // What a failed or refused operation must leave as it was.
  struct Snapshot {
    QImage picture;
    QString path;
    std::vector<int> model;
    std::vector<uint32_t> cells;
    std::string edit1, edit2;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot snapshot() {
    Snapshot s;
    s.picture = cal().image1();
    s.path = cal().SText->text();
    for (int i = 0; i < st().input.model.cols(); ++i)
      for (int j = 0; j < st().input.model.rows(); ++j) s.model.push_back(st().input.model[i][j]);
    const CellPicture& pic = cal().drawing().cells;
    for (int i = 0; i < pic.cols(); ++i)
      for (int j = 0; j < pic.rows(); ++j) s.cells.push_back(pic.colour(i, j));
    s.edit1 = main_window().Edit1->text().toStdString();
    s.edit2 = main_window().Edit2->text().toStdString();
    return s;
  }
};

// ---- flood fill in the pictures ----------------------------------------------

// A 5 × 5 white picture split by a black diagonal: the fill goes to the four
// neighbours only, so it stops at a line that is closed only corner to corner.
QImage split_picture() {
  QImage img(5, 5, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int i = 0; i < 5; ++i) img.setPixel(i, i, 0xFF000000u);
  return img;
}

TEST(PictureFill, StopsAtLinesClosedOnlyCornerToCorner) {
  QImage img = split_picture();
  ASSERT_TRUE(fill_surface(img, 4, 0, 0x00FF00));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint32_t want = x == y ? 0u : (x > y ? 0x00FF00u : 0xFFFFFFu);
      EXPECT_EQ(picture_pixel(img, x, y), want) << x << "," << y;
    }
}

TEST(PictureFill, SameColourOrOutsideChangesNothing) {
  QImage img = split_picture();
  const QImage before = img.copy();
  EXPECT_TRUE(fill_surface(img, 0, 4, 0xFFFFFF));
  EXPECT_FALSE(fill_surface(img, 5, 0, 0x00FF00));
  EXPECT_FALSE(fill_surface(img, -1, 2, 0x00FF00));
  EXPECT_EQ(img, before);
}

// ---- the window before and after reading a drawing --------------------------

TEST_F(DrawingWindows, StartsWithABlankPictureAndTheMagnifierOff) {
  cal().show();
  QApplication::processEvents();
  EXPECT_EQ(cal().windowTitle(), "モデルの作成");
  EXPECT_EQ(cal().centralWidget()->size(), QSize(407, 439));
  EXPECT_EQ(cal().menuBar()->actions().at(0)->text(), "ﾌｧｲﾙ(&F)");
  EXPECT_EQ(cal().convert->text(), "QZ1モデルに変換");
  EXPECT_EQ(cal().Exit->text(), "閉じる");
  EXPECT_EQ(cal().Exit->toolTip(), "フォームを閉じる");
  EXPECT_EQ(cal().SpeedButton5->toolTip(), "材料テーブル");
  EXPECT_EQ(cal().SpeedButton6->toolTip(), "拡大");
  EXPECT_EQ(cal().SpeedButton1->toolTip(), "QZ1モデルに変換");
  EXPECT_EQ(cal().ScrollBox1->geometry(), QRect(1, 33, 400, 400));
  EXPECT_FALSE(cal().SpeedButton6->isEnabled());

  const QImage& img = cal().image1();
  ASSERT_EQ(img.size(), QSize(397, 397));
  EXPECT_EQ(picture_pixel(img, 0, 0), 0u);
  EXPECT_EQ(picture_pixel(img, 396, 200), 0u);
  EXPECT_EQ(picture_pixel(img, 200, 396), 0u);
  EXPECT_EQ(picture_pixel(img, 200, 200), 0xFFFFFFu);

  // Without a drawing a click paints nothing and asks nothing.
  pick('1');
  QTest::mouseClick(cal().Image1, Qt::LeftButton, {}, QPoint(200, 200));
  EXPECT_EQ(picture_pixel(cal().image1(), 200, 200), 0xFFFFFFu);
  EXPECT_EQ(messages(), Messages{});
}

TEST_F(DrawingWindows, OpeningADrawingShowsItAndGivesTheMainWindowAnEmptyModel) {
  const std::string path = example("plain_wall.dxf");
  open(path);
  ASSERT_EQ(messages(), Messages{});
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].file.filter, "DXF files (*.dxf)|*.dxf");
  EXPECT_TRUE(cal().isVisible());
  EXPECT_EQ(cal().SText->text().toStdString(), path);
  EXPECT_TRUE(cal().SpeedButton6->isEnabled());

  // The drawing fills the scroll box along its longer side, without scroll
  // bars, black lines on white.
  const Drawing& d = cal().drawing();
  const QImage& img = cal().image1();
  const QSize area = cal().ScrollBox1->viewport()->size();
  EXPECT_EQ(img.width(), area.width());
  EXPECT_LT(img.height(), area.height());
  EXPECT_EQ(cal().Image1->size(), img.size());
  EXPECT_FALSE(cal().ScrollBox1->horizontalScrollBar()->isVisible());
  for (int i = 1; i < d.kx() - 1; ++i) {
    const Pixel p = drawing_to_pixel(cal().draw_scale(), d.last_y(), d.grid_x[i], (d.grid_y[2] + d.grid_y[3]) / 2);
    EXPECT_EQ(picture_pixel(img, p.x, p.y), 0u) << "vertical line " << i;
  }
  for (int j = 1; j < d.ky() - 1; ++j) {
    const Pixel p = drawing_to_pixel(cal().draw_scale(), d.last_y(), (d.grid_x[1] + d.grid_x[2]) / 2, d.grid_y[j]);
    EXPECT_EQ(picture_pixel(img, p.x, p.y), 0u) << "horizontal line " << j;
  }
  for (int i = 0; i < d.kx() - 1; ++i)
    for (int j = 0; j < d.ky() - 1; ++j) EXPECT_EQ(pixel(centre(i, j)), 0xFFFFFFu) << "cell " << i << "," << j;

  // The main window: one inner column, four inner rows, the grids built and
  // the model check next; widths in metres, the border strips 0.
  TForm_QZ1& w = main_window();
  EXPECT_EQ(w.Edit1->text(), "1");
  EXPECT_EQ(w.Edit2->text(), "4");
  const MainWindowView view = read_main_window(w);
  EXPECT_TRUE(view.grids_shown);
  EXPECT_EQ(view.action_buttons, "BitBtn2");
  EXPECT_EQ(w.StringGrid3->model()->columnCount(), 3);
  EXPECT_EQ(w.StringGrid3->model()->rowCount(), 6);
  ASSERT_EQ(st().input.nx, 3);
  ASSERT_EQ(st().input.ny, 6);
  EXPECT_FLOAT_EQ(st().input.xl[1], 0.91f);
  EXPECT_FLOAT_EQ(st().input.xl[0], 0.0f);
  EXPECT_FLOAT_EQ(st().input.yl[1], 0.0125f);
  EXPECT_FLOAT_EQ(st().input.yl[5], 0.0f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(st().input.model[i][j], 0);

  // The reader's diagnostic lines go to Form_dxf's memo only with the debug
  // switch on; the window itself is never shown.
  std::string expected_memo;
  if constexpr (debug_on)
    for (const std::string& l : dxf_memo_lines(st())) expected_memo += (expected_memo.empty() ? "" : "\n") + l;
  EXPECT_EQ(Form_dxf->Memo1->toPlainText().toStdString(), expected_memo);
  EXPECT_FALSE(Form_dxf->isVisible());
}

TEST_F(DrawingWindows, MaterialButtonShowsTheMaterialWindowAndCloseHidesThisOne) {
  Form_mat->hide();
  cal().show();
  click(cal().SpeedButton5);
  EXPECT_TRUE(Form_mat->isVisible());
  trigger(cal().Exit);
  EXPECT_FALSE(cal().isVisible());
  EXPECT_NE(Form_cal2d, nullptr) << "closing only hides the window";
}

// ---- the whole road ---------------------------------------------------------

class DrawingRoad : public DrawingWindows, public ::testing::WithParamInterface<Layout> {};

TEST_P(DrawingRoad, PaintedDrawingConvertsChecksAndCalculates) {
  const Layout& lay = GetParam();
  open(example(lay.file));
  ASSERT_EQ(messages(), Messages{});
  EXPECT_EQ(paint(lay), lay.regions);
  const int rows = static_cast<int>(lay.rows.size());
  for (int j = 0; j < rows; ++j)
    for (size_t i = 0; i < lay.rows[0].size(); ++i)
      EXPECT_EQ(st().input.model[static_cast<int>(i)][j], symbol_index(lay.rows[static_cast<size_t>(rows - 1 - j)][i]))
          << "cell " << i << "," << j;

  click(cal().SpeedButton1);
  TForm_QZ1& w = main_window();
  for (int j = 0; j < rows; ++j)
    for (size_t i = 0; i < lay.rows[0].size(); ++i)
      EXPECT_EQ(cell(w.StringGrid3, static_cast<int>(i) + 1, j + 1),
                std::string(1, lay.rows[static_cast<size_t>(j)][i]))
          << "grid cell " << i + 1 << "," << j + 1;

  click(w.BitBtn2);
  ASSERT_EQ(messages(), Messages{});
  EXPECT_EQ(st().checked.wall_type, lay.wall_type);
  ASSERT_TRUE(type(w.Edit3, lay.pitch));
  ASSERT_TRUE(type(w.Edit4, "1"));
  click(w.BitBtn3);
  ASSERT_EQ(messages(), Messages{});
  // The wall of both drawings has U = 0.829 W/(m²·K) in every through-section.
  EXPECT_NEAR(st().checked.ka, 0.829, 0.001);
  click(w.BitBtn5);
  ASSERT_EQ(messages(), Messages{});
  EXPECT_TRUE(st().solution.converged);
  if (lay.wall_type == 1) {
    EXPECT_NEAR(st().indicators.beta_l, 1.0, 1e-3);
  } else {
    EXPECT_GT(st().indicators.beta_l, 1.2) << "the slab through the insulation is a thermal bridge";
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, DrawingRoad, ::testing::Values(kPlainWall, kTJunction),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

TEST_F(DrawingWindows, ConvertingAgainAfterACheckTakesTheRepaintedRegion) {
  open(example("plain_wall.dxf"));
  paint(kPlainWall);
  trigger(cal().convert);
  click(main_window().BitBtn2);
  ASSERT_EQ(messages(), Messages{});

  paint_cell('W', 1, 0);
  trigger(cal().convert);
  EXPECT_EQ(cell(main_window().StringGrid3, 2, 6), "W");
  // The new model has to be checked again before anything is computed.
  EXPECT_TRUE(main_window().BitBtn2->isVisibleTo(&main_window()));
  EXPECT_FALSE(main_window().BitBtn3->isVisibleTo(&main_window()));
  EXPECT_FALSE(main_window().BitBtn5->isVisibleTo(&main_window()));
}

// ---- clicks that cannot paint -------------------------------------------------

struct BadClick {
  const char* name;
  bool on_left_frame;  // else on the top frame
};

void PrintTo(const BadClick& c, std::ostream* os) {
  *os << c.name;
}

class DrawingClickOnAGridLine : public DrawingWindows, public ::testing::WithParamInterface<BadClick> {};

TEST_P(DrawingClickOnAGridLine, ShowsTheMessageAndChangesNothing) {
  open(example("plain_wall.dxf"));
  paint_cell('3', 1, kMortarRow);
  const Snapshot before = snapshot();
  // Pixel column 0 is drawing x 0 and pixel row 0 the top line: both lie on
  // a grid line exactly.
  const Pixel mid = centre(1, kConcreteRow);
  const QPoint at = GetParam().on_left_frame ? QPoint(0, mid.y) : QPoint(mid.x, 0);
  pick('1');
  QTest::mouseClick(cal().Image1, Qt::LeftButton, {}, at);
  EXPECT_EQ(messages(), Messages{"error! point_ix"});
  EXPECT_TRUE(snapshot() == before);
}

INSTANTIATE_TEST_SUITE_P(Frame, DrawingClickOnAGridLine,
                         ::testing::Values(BadClick{"left_frame", true}, BadClick{"top_frame", false}),
                         [](const ::testing::TestParamInfo<BadClick>& i) { return std::string(i.param.name); });

TEST_F(DrawingWindows, ClickBeforePickingAMaterialAsksForOne) {
  open(example("plain_wall.dxf"));
  ASSERT_EQ(st().paint_color, 0u);
  const Snapshot before = snapshot();
  click_picture(centre(1, kMortarRow));
  EXPECT_EQ(messages(), Messages{kPickMaterialMessage});
  EXPECT_TRUE(snapshot() == before) << "black would merge the region with its lines";
}

// ---- reading that fails or is cancelled ----------------------------------------

TEST_F(DrawingWindows, CancelledDialogChangesNothing) {
  open(example("plain_wall.dxf"));
  paint_cell('3', 1, kMortarRow);
  const Snapshot before = snapshot();
  dialogs.cancel_next(Kind::OpenFile);
  trigger(main_window().DXF1);
  EXPECT_EQ(messages(), Messages{});
  EXPECT_TRUE(snapshot() == before);
}

struct BadDrawing {
  const char* name;
  std::string content;  // empty: the path is a folder
  std::string message;  // empty: the folder's "cannot open" message
};

const BadDrawing kBadDrawings[] = {
    {"no_entities_section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", kDxfInvalidMessage},
    {"ends_inside_a_line", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1.0\n20\n",
     "不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、11 "
     "行目でファイルが終わっています。"},
    {"too_few_grid_lines", dxf_of({{0, 0, 100, 0}, {100, 0, 100, 50}, {100, 50, 0, 50}, {0, 50, 0, 0}}),
     kDrawingTooFewLinesMessage},
    {"folder", "", ""},
};

void PrintTo(const BadDrawing& b, std::ostream* os) {
  *os << b.name;
}

class DrawingThatIsRefused : public DrawingWindows, public ::testing::WithParamInterface<BadDrawing> {};

TEST_P(DrawingThatIsRefused, ShowsItsMessageAndKeepsThePreviousDrawing) {
  const BadDrawing& bad = GetParam();
  open(example("plain_wall.dxf"));
  paint_cell('3', 1, kMortarRow);
  const Snapshot before = snapshot();

  std::string path = dir.file("bad.dxf");
  std::string message = bad.message;
  if (bad.content.empty()) {
    path = dir.path();
    message = "ファイルを開けません: " + path;
  } else {
    write_file_atomic(path, bad.content);
  }
  open(path);
  EXPECT_EQ(messages(), Messages{message});
  EXPECT_TRUE(snapshot() == before) << "picture, file name, model and main window stay";
  EXPECT_EQ(cal().drawing().kx(), 4);

  // The kept drawing still paints and converts.
  paint_cell('1', 1, kConcreteRow);
  EXPECT_EQ(st().input.model[1][kConcreteRow], symbol_index('1'));
  trigger(cal().convert);
  EXPECT_EQ(cell(main_window().StringGrid3, 2, 3), "1");
}

INSTANTIATE_TEST_SUITE_P(Files, DrawingThatIsRefused, ::testing::ValuesIn(kBadDrawings),
                         [](const ::testing::TestParamInfo<BadDrawing>& i) { return std::string(i.param.name); });

TEST_F(DrawingWindows, SlantedLineIsReportedAndTheRestIsRead) {
  std::vector<Seg> segs;
  for (double x : {0.0, 100.0, 300.0, 400.0}) segs.push_back({x, 0, x, 300});
  for (double y : {0.0, 100.0, 200.0, 300.0}) segs.push_back({0, y, 400, y});
  segs.push_back({100, 100, 300, 200});
  const std::string path = dir.file("slanted.dxf");
  write_file_atomic(path, dxf_of(segs));
  open(path);
  EXPECT_EQ(messages(), Messages{"斜めのラインがあります100  100  300  200"});
  EXPECT_EQ(main_window().Edit1->text(), "1");
  EXPECT_EQ(main_window().Edit2->text(), "1");
  EXPECT_EQ(cal().SText->text().toStdString(), path);
}

TEST_F(DrawingWindows, DrawingLeftOfTheOriginIsReadWithAWarning) {
  std::vector<Seg> segs;
  for (double x : {-200.0, -100.0, 100.0, 200.0}) segs.push_back({x, 0, x, 300});
  for (double y : {0.0, 100.0, 200.0, 300.0}) segs.push_back({-200, y, 200, y});
  const std::string path = dir.file("left.dxf");
  write_file_atomic(path, dxf_of(segs));
  open(path);
  EXPECT_EQ(messages(), Messages{kNegativeCoordinateMessage});
  EXPECT_EQ(main_window().Edit1->text(), "1");
  // -100 snaps towards zero, to -99.9.
  EXPECT_FLOAT_EQ(st().input.xl[1], 0.1999f);
}

// ---- a material's colour changes ------------------------------------------------

TEST_F(DrawingWindows, ColourChangeRecoloursEveryRegionOfThatMaterial) {
  open(example("plain_wall.dxf"));
  paint(kPlainWall);
  const Pixel left = centre(0, 2), right = centre(2, 2), mortar = centre(1, kMortarRow);
  const uint32_t mortar_colour = colour_of('3');
  const uint32_t picked = st().paint_color;

  dialogs.answer_colour(0x123456);
  QTest::mouseClick(Form_mat->swatches[k('Z')], Qt::RightButton);
  EXPECT_EQ(messages(), Messages{});
  EXPECT_EQ(pixel(left), 0x123456u);
  EXPECT_EQ(pixel(right), 0x123456u);
  EXPECT_EQ(pixel(mortar), mortar_colour);
  EXPECT_EQ(cal().drawing().cells.colour(0, 2), 0x123456u);
  EXPECT_EQ(cal().drawing().cells.colour(2, 5), 0x123456u);
  EXPECT_EQ(st().paint_color, picked);

  // The cells still read as the same material.
  trigger(cal().convert);
  EXPECT_EQ(cell(main_window().StringGrid3, 1, 1), "Z");
  EXPECT_EQ(cell(main_window().StringGrid3, 3, 4), "Z");
  EXPECT_EQ(cell(main_window().StringGrid3, 2, 2), "3");
}

// ---- the magnified view ---------------------------------------------------------

class MagnifiedView : public DrawingWindows {
 protected:
  void open_and_magnify() {
    open(example("plain_wall.dxf"));
    click(cal().SpeedButton6);
    to_lower_left();
  }
  // The view opens centred on the drawing; the tests start from its lower
  // left corner.
  void to_lower_left() {
    for (ShiftBar* bar : {zoom().Panel_left, zoom().Panel_down})
      for (int n = 0; n < 1000; ++n) {
        const ZoomView last = zoom().view();
        QTest::mouseClick(bar, Qt::LeftButton);
        if (zoom().view().view_cx == last.view_cx && zoom().view().view_cy == last.view_cy) break;
      }
  }
  int W() { return zoom().Image1->width(); }
  int H() { return zoom().Image1->height(); }
  // The view pixel of drawing point (x, y).
  QPoint view_pixel(float x, float y) {
    const ZoomView& v = zoom().view();
    return QPoint(view_round((x - v.view_x0) * v.zoom_scale),
                  view_round(static_cast<float>(H()) - (y - v.view_y0) * v.zoom_scale));
  }
  uint32_t view_colour(QPoint p) { return picture_pixel(zoom().image1(), p.x(), p.y()); }
};

TEST_F(MagnifiedView, OpensSizedToHalfTheScreenWithTheDrawingFillingIt) {
  open_and_magnify();
  ASSERT_TRUE(zoom().isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(zoom().size(), QSize(screen.height() / 2, screen.height() / 2));
  EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(zoom().frameGeometry()));
  EXPECT_TRUE(zoom().view().zoom_sized);
  EXPECT_EQ(zoom().image1().size(), QSize(W(), H()));
  EXPECT_EQ(zoom().Panel_up->geometry(), QRect(0, 0, zoom().width(), 21));
  EXPECT_EQ(zoom().Zoom_in->geometry(), QRect(2, 0, 47, 21));
  EXPECT_EQ(zoom().SpeedButton4->geometry(), QRect(49, 0, 47, 21));
  EXPECT_EQ(zoom().Image1->geometry(), QRect(21, 21, zoom().width() - 42, zoom().height() - 42));

  const ZoomView& v = zoom().view();
  EXPECT_GE(1110.0f * v.zoom_scale, static_cast<float>(W()));
  EXPECT_GE(407.5f * v.zoom_scale, static_cast<float>(H()));
  // The line between the left edge strip and the wall, drawn black across
  // the view; the wall beside it white.
  EXPECT_EQ(view_colour(view_pixel(100, 50)), 0u);
  EXPECT_EQ(view_colour(view_pixel(150, 50)), 0xFFFFFFu);
}

TEST_F(MagnifiedView, ZoomButtonsStepTheScaleButNotBelowFillingTheView) {
  open_and_magnify();
  const float start = zoom().view().zoom_scale;
  click(zoom().Zoom_in);
  EXPECT_FLOAT_EQ(zoom().view().zoom_scale, start + 2);
  click(zoom().SpeedButton4);
  EXPECT_FLOAT_EQ(zoom().view().zoom_scale, start);
  // Zooming out further stops where the drawing just fills the view in one
  // direction.
  const float fill = std::max(static_cast<float>(W()) / 1110.0f, static_cast<float>(H()) / 407.5f);
  ASSERT_LT(fill, start);
  for (int n = 0; n < 3; ++n) click(zoom().SpeedButton4);
  EXPECT_FLOAT_EQ(zoom().view().zoom_scale, fill);
  // The whole height is in view: the top line on the top row.
  EXPECT_EQ(view_colour(QPoint(W() / 2, 0)), 0u);
}

struct Pan {
  const char* name;
  ShiftBar* TForm_zoom::*bar;
  float dx, dy;  // the direction of one step
};

void PrintTo(const Pan& p, std::ostream* os) {
  *os << p.name;
}

class MagnifiedViewPan : public MagnifiedView, public ::testing::WithParamInterface<Pan> {};

TEST_P(MagnifiedViewPan, StepsAQuarterOfTheViewAndStopsAtTheEdge) {
  const Pan& pan = GetParam();
  open_and_magnify();
  // Magnified and away from the edges first (the view starts at the bottom
  // left corner of the drawing).
  click(zoom().Zoom_in);
  click(zoom().Zoom_in);
  for (int n = 0; n < 2; ++n) {
    QTest::mouseClick(zoom().Panel_right, Qt::LeftButton);
    QTest::mouseClick(zoom().Panel_up, Qt::LeftButton);
  }
  const ZoomView before = zoom().view();
  const float step = static_cast<float>(std::min(W(), H())) / before.zoom_scale / 4;
  ASSERT_GT(before.view_x0, step);
  ASSERT_GT(before.view_y0, step);
  ASSERT_LT(before.view_x1 + step, 1110.0f);
  ASSERT_LT(before.view_y1 + step, 407.5f);
  QWidget* bar = zoom().*pan.bar;
  QTest::mouseClick(bar, Qt::LeftButton);
  EXPECT_FLOAT_EQ(zoom().view().view_cx, before.view_cx + pan.dx * step);
  EXPECT_FLOAT_EQ(zoom().view().view_cy, before.view_cy + pan.dy * step);

  // On until the view stops moving.
  for (int n = 0; n < 1000; ++n) {
    const ZoomView last = zoom().view();
    QTest::mouseClick(bar, Qt::LeftButton);
    if (zoom().view().view_cx == last.view_cx && zoom().view().view_cy == last.view_cy) break;
  }
  const ZoomView& v = zoom().view();
  const float w = static_cast<float>(W()) / v.zoom_scale, h = static_cast<float>(H()) / v.zoom_scale;
  if (pan.dx < 0) {
    EXPECT_FLOAT_EQ(v.view_x0, 0.0f);
  }
  if (pan.dx > 0) {
    EXPECT_FLOAT_EQ(v.view_x1, 1110.0f);
  }
  if (pan.dy < 0) {
    EXPECT_FLOAT_EQ(v.view_y0, 0.0f);
  }
  if (pan.dy > 0) {
    EXPECT_FLOAT_EQ(v.view_y1, 407.5f);
  }
  EXPECT_NEAR(v.view_x1 - v.view_x0, w, 1e-3);
  EXPECT_NEAR(v.view_y1 - v.view_y0, h, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Bars, MagnifiedViewPan,
                         ::testing::Values(Pan{"up", &TForm_zoom::Panel_up, 0, 1},
                                           Pan{"down", &TForm_zoom::Panel_down, 0, -1},
                                           Pan{"right", &TForm_zoom::Panel_right, 1, 0},
                                           Pan{"left", &TForm_zoom::Panel_left, -1, 0}),
                         [](const ::testing::TestParamInfo<Pan>& i) { return std::string(i.param.name); });

TEST_F(MagnifiedView, ClickPaintsTheRegionInBothWindows) {
  open_and_magnify();
  pick('1');
  const QPoint at = view_pixel(150, 150);  // concrete
  ASSERT_TRUE(zoom().Image1->rect().contains(at));
  QTest::mouseClick(zoom().Image1, Qt::LeftButton, {}, at);
  EXPECT_EQ(messages(), Messages{});
  EXPECT_EQ(view_colour(at), colour_of('1'));
  EXPECT_EQ(pixel(centre(1, kConcreteRow)), colour_of('1'));
  EXPECT_EQ(cal().drawing().cells.colour(1, kConcreteRow), colour_of('1'));
  EXPECT_EQ(st().input.model[1][kConcreteRow], symbol_index('1'));
  EXPECT_EQ(st().input.model[1][kMortarRow], 0);
  EXPECT_EQ(pixel(centre(1, kMortarRow)), 0xFFFFFFu);
}

TEST_F(MagnifiedView, ClickOnAGridLineShowsTheMessageAndChangesNothing) {
  open_and_magnify();
  pick('1');
  // A view column whose drawing x is exactly a grid line.
  const ZoomView& v = zoom().view();
  const Drawing& d = cal().drawing();
  int column = -1;
  const int row = view_pixel(150, 150).y();
  for (int X = 0; X < W() && column < 0; ++X)
    for (float g : d.grid_x)
      if (view_to_drawing(v, X, row).x == g) column = X;
  ASSERT_GE(column, 0);
  const Snapshot before = snapshot();
  QTest::mouseClick(zoom().Image1, Qt::LeftButton, {}, QPoint(column, row));
  EXPECT_EQ(messages(), Messages{"error! point_ix"});
  EXPECT_TRUE(snapshot() == before);
}

TEST_F(MagnifiedView, RedrawColoursPaintedCellsAndLeavesTheOthersWhite) {
  open(example("plain_wall.dxf"));
  paint_cell('1', 1, kConcreteRow);
  // Painted with a colour that no material has any more: the region shows it
  // in the drawing window, but its cells keep index 0.
  pick('D');
  const uint32_t old_d = colour_of('D');
  dialogs.answer_colour(0x123456);
  QTest::mouseClick(Form_mat->swatches[k('D')], Qt::RightButton);
  click_picture(centre(1, kInsulationRow));
  EXPECT_EQ(pixel(centre(1, kInsulationRow)), old_d);
  EXPECT_EQ(st().input.model[1][kInsulationRow], 0);

  click(cal().SpeedButton6);
  to_lower_left();
  // The concrete cell sticks out of the view on the right: it is coloured
  // from the middle of its visible part.
  ASSERT_GT(1010.0f, zoom().view().view_x1);
  EXPECT_EQ(view_colour(view_pixel(150, 150)), colour_of('1'));
  EXPECT_EQ(view_colour(view_pixel(150, 125)), 0xFFFFFFu);
  EXPECT_EQ(messages(), Messages{});
}

TEST_F(MagnifiedView, ResizedViewIsDrawnAgainAtItsNewSize) {
  open_and_magnify();
  zoom().resize(400, 360);
  // A windowing system may hand the new size over a little later.
  const bool resized = QTest::qWaitFor([this] { return zoom().Image1->size() == QSize(358, 318); }, 2000);
  ASSERT_TRUE(resized);
  EXPECT_EQ(zoom().image1().size(), QSize(358, 318));
  // The line between the left edge strip and the wall, half-way up the view.
  const ZoomView& v = zoom().view();
  EXPECT_EQ(view_colour(view_pixel(100, (v.view_y0 + v.view_y1) / 2)), 0u);
}

TEST_F(MagnifiedView, AfterAFailedFirstReadingShowsAnEmptyView) {
  const std::string path = dir.file("bad.dxf");
  write_file_atomic(path, "0\nSECTION\n");
  open(path);
  EXPECT_EQ(messages(), Messages{kDxfInvalidMessage});
  ASSERT_TRUE(cal().SpeedButton6->isEnabled());
  click(cal().SpeedButton6);
  EXPECT_TRUE(zoom().isVisible());
  const QImage& img = zoom().image1();
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(picture_pixel(img, img.width() / 2, img.height() / 2), 0xFFFFFFu);
  pick('1');
  QTest::mouseClick(zoom().Image1, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(messages(), Messages{kDxfInvalidMessage}) << "a click without a drawing does nothing";
}

}  // namespace
}  // namespace qz1::ui::test
