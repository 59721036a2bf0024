// The canvas: current position, rectangle edges, text background, upward
// text, font heights and sizes, pixels and flood fill.
#include <gtest/gtest.h>

#include <QImage>
#include <QPicture>

#include "render/canvas.h"
#include "results_fixtures.h"

namespace qz1::ui::test {
namespace {

// Colours are written 0xRRGGBB, the same layout as the low 24 bits of a QImage pixel, so constants
// compare directly with what at() returns.
constexpr Rgb kGreen = 0x00FF00;

QImage white(int w, int h) {
  // A new QImage holds uninitialised pixels, so it must be filled before inked() or a colour count
  // can mean anything.
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

Rgb at(const QImage& image, int x, int y) {
  // For RGB32 images pixel() returns 0xFFRRGGBB. Without the mask the opaque alpha byte would keep
  // it from ever equaling a 0xRRGGBB constant.
  return image.pixel(x, y) & 0xFFFFFFu;
}

// The bounding box of the pixels that are not white.
QRect inked(const QImage& image) {
  // A default QRect is null, and united() with a null rectangle returns the other one, so the
  // first inked pixel starts the box. A blank image gives back the null rectangle.
  QRect r;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (at(image, x, y) != kWhite) r = r.united(QRect(x, y, 1, 1));
  return r;
}

TEST(ResultsCanvas, TextOutputLeavesThePositionAtTheRightEndOfTheText) {
  QImage image = white(300, 60);
  Canvas c(image);
  c.text_out(10, 5, "熱橋AB");
  // The expected width is measured on the same canvas with the same font, so the check holds
  // whichever font the machine supplies.
  const int w = c.text_width("熱橋AB");
  EXPECT_GT(w, 0);
  EXPECT_EQ(c.pen_pos(), QPoint(10 + w, 5));
  c.write("C");
  EXPECT_EQ(c.pen_pos(), QPoint(10 + w + c.text_width("C"), 5));
  // Lines end at the current position, which they move.
  c.move_to(3, 40);
  c.line_to(30, 40);
  EXPECT_EQ(c.pen_pos(), QPoint(30, 40));
}

TEST(ResultsCanvas, RectangleLeavesOutItsRightAndBottomEdges) {
  QImage image = white(12, 12);
  {
    // The inner scope destroys the canvas before the image is read, so the checks see it after
    // painting has ended.
    Canvas c(image);
    c.set_pen_colour(kRed);
    c.set_brush_colour(kBlue);
    c.rectangle(2, 3, 7, 9);
  }
  // A QRect built from two points includes both corners: x runs from 2 to 6 and y from 3 to 8, one
  // short of the 7 and 9 passed in.
  EXPECT_EQ(inked(image), QRect(QPoint(2, 3), QPoint(6, 8)));
  EXPECT_EQ(at(image, 2, 3), kRed);
  EXPECT_EQ(at(image, 6, 8), kRed);
  EXPECT_EQ(at(image, 4, 5), kBlue);
  EXPECT_EQ(at(image, 7, 5), kWhite);
  EXPECT_EQ(at(image, 4, 9), kWhite);
}

struct RectCase {
  const char* name;
  int x1, y1, x2, y2;
  QRect expected;  // inked area; null: nothing
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const RectCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsCanvasRect : public ::testing::TestWithParam<RectCase> {};

TEST_P(ResultsCanvasRect, CoversTheExpectedPixels) {
  const RectCase& k = GetParam();
  QImage image = white(12, 12);
  {
    Canvas c(image);
    // Pen and brush share one colour so that only the covered area matters. The one-pixel case has
    // no room for an inside, and a zero width or height must leave the image blank, giving the
    // null rectangle.
    c.set_pen_colour(kBlack);
    c.set_brush_colour(kBlack);
    c.rectangle(k.x1, k.y1, k.x2, k.y2);
  }
  EXPECT_EQ(inked(image), k.expected);
}

INSTANTIATE_TEST_SUITE_P(Corners, ResultsCanvasRect,
                         ::testing::Values(RectCase{"Normal", 1, 1, 4, 3, QRect(1, 1, 3, 2)},
                                           RectCase{"Reversed", 4, 3, 1, 1, QRect(1, 1, 3, 2)},
                                           RectCase{"OnePixel", 5, 5, 6, 6, QRect(5, 5, 1, 1)},
                                           RectCase{"ZeroWidth", 5, 2, 5, 9, QRect()},
                                           RectCase{"ZeroHeight", 2, 5, 9, 5, QRect()}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsCanvas, ClearBrushLeavesTheInsideOfARectangle) {
  QImage image = white(10, 10);
  {
    Canvas c(image);
    c.set_pen_colour(kRed);
    c.set_brush_style(BrushStyle::Clear);
    c.rectangle(1, 1, 8, 8);
  }
  EXPECT_EQ(at(image, 1, 1), kRed);
  EXPECT_EQ(at(image, 4, 4), kWhite);
}

TEST(ResultsCanvas, LinesDrawBothEndsAndFollowWidthAndStyle) {
  QImage image = white(40, 20);
  {
    Canvas c(image);
    c.set_pen_colour(kRed);
    c.move_to(2, 2);
    c.line_to(20, 2);
    // Three pixels centred on row 10 cover rows 9 to 11, while the one-pixel line above must leave
    // row 1 white.
    c.set_pen_width(3);
    c.move_to(2, 10);
    c.line_to(20, 10);
    c.set_pen_width(1);
    c.set_pen_style(PenStyle::Dot);
    c.move_to(2, 16);
    c.line_to(30, 16);
  }
  EXPECT_EQ(at(image, 2, 2), kRed);
  EXPECT_EQ(at(image, 20, 2), kRed);
  EXPECT_EQ(at(image, 21, 2), kWhite);
  EXPECT_EQ(at(image, 2, 1), kWhite);
  EXPECT_EQ(at(image, 10, 9), kRed) << "a wide pen covers the neighbouring rows";
  EXPECT_EQ(at(image, 10, 11), kRed);
  int dots = 0;
  // The comparison adds 0 or 1 per column. Columns 2 to 30 are 29 pixels, so a solid line would
  // count 29 and a dotted one must stay below that.
  for (int x = 2; x <= 30; ++x) dots += at(image, x, 16) == kRed;
  EXPECT_GT(dots, 5);
  EXPECT_LT(dots, 29) << "a dotted line has gaps";
}

TEST(ResultsCanvas, SolidBrushFillsTheTextCellAndClearBrushLeavesItTransparent) {
  QImage image = white(200, 40);
  int w = 0, h = 0;
  {
    Canvas c(image);
    c.set_brush_colour(kGreen);
    c.text_out(10, 5, "8");
    w = c.text_width("8");
    h = c.text_height("8");
    c.set_brush_style(BrushStyle::Clear);
    c.text_out(100, 5, "8");
    // Setting a colour makes the brush solid again.
    c.set_brush_colour(kGreen);
    EXPECT_EQ(c.brush_style(), BrushStyle::Solid);
  }
  // The cell's top-left and bottom-right corners carry no glyph.
  EXPECT_EQ(at(image, 10, 5), kGreen);
  // The cell is half-open like a rectangle: its last column is 10 + w - 1, and column 10 + w is
  // already outside.
  EXPECT_EQ(at(image, 10 + w - 1, 5 + h - 1), kGreen);
  EXPECT_EQ(at(image, 10 + w, 5), kWhite);
  EXPECT_EQ(at(image, 100, 5), kWhite);
  // The copy starts at column 100, which keeps the green cell of the first text out of the count.
  EXPECT_EQ(count_colour(image.copy(100, 0, 100, 40), kGreen), 0);
  EXPECT_TRUE(inked(image.copy(100, 0, 100, 40)).isValid()) << "the transparent text is still written";
}

TEST(ResultsCanvas, UpwardTextRunsUpFromItsReferencePoint) {
  QImage image = white(100, 200);
  int w = 0, h = 0;
  {
    Canvas c(image);
    CanvasFont f = c.font();
    f.height = 16;
    // Escapement is in tenths of a degree, counter-clockwise, so 900 turns the text to run
    // straight up.
    f.escapement = 900;
    c.set_font(f);
    c.set_brush_style(BrushStyle::Clear);
    w = c.text_width("1.2075");
    h = c.text_height("1.2075");
    c.text_out(40, 150, "1.2075");
    // The position still moves right by the text width, as for level text, although the glyphs run
    // upward.
    EXPECT_EQ(c.pen_pos(), QPoint(40 + w, 150));
  }
  const QRect ink = inked(image);
  ASSERT_TRUE(ink.isValid());
  EXPECT_GE(ink.left(), 40);
  EXPECT_LT(ink.right(), 40 + h);
  EXPECT_LE(ink.bottom(), 150);
  // Once turned, the width w becomes the vertical extent and the height h the horizontal one, so
  // the ink must lie within w rows above 150 and h columns from 40.
  EXPECT_GT(ink.top(), 150 - w - 1);
  EXPECT_GT(ink.height(), ink.width()) << "the text stands upright";
}

TEST(ResultsCanvas, PositiveHeightIsTheCellAndNegativeTheCharacterHeight) {
  QImage image = white(10, 10);
  Canvas c(image);
  EXPECT_EQ(c.font_height(), -12) << "9 points at 96 dots per inch";
  for (int h : {12, 20, 75}) {
    c.set_font_height(h);
    // A positive height is an upper limit that the cell may miss by at most two pixels. A negative
    // one excludes the extra leading, so the cell is at least that tall.
    EXPECT_LE(c.text_height("あＱ"), h) << "cell height " << h;
    EXPECT_GE(c.text_height("あＱ"), h - 2) << "cell height " << h;
    c.set_font_height(-h);
    EXPECT_GE(c.text_height("あＱ"), h) << "character height " << h;
  }
}

struct SizeCase {
  const char* name;
  int dpi;
  int height;      // font height before
  int size;        // its size in points
  int new_size;    // size set
  int new_height;  // height after
};
void PrintTo(const SizeCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsCanvasSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ResultsCanvasSize, SizeAndHeightConvertAtTheTargetsResolution) {
  const SizeCase& k = GetParam();
  QImage image = white(10, 10);
  // QImage stores whole dots per metre, so the value is rounded: 96 / 0.0254 is 3779.53, stored as
  // 3780, which must read back as 96 dpi.
  image.setDotsPerMeterX(static_cast<int>(k.dpi / 0.0254 + 0.5));
  image.setDotsPerMeterY(static_cast<int>(k.dpi / 0.0254 + 0.5));
  Canvas c(image);
  ASSERT_EQ(c.dpi(), k.dpi);
  c.set_font_height(k.height);
  // Size is -height * 72 / dpi, rounded, and so has the opposite sign. In the "Rounded" case -13
  // at 96 dpi gives 9.75, hence 10, and setting 10 gives 13.33, hence -13 again.
  EXPECT_EQ(c.font_size(), k.size);
  c.set_font_size(k.new_size);
  EXPECT_EQ(c.font_height(), k.new_height);
}

// The contour series shrinks the size to trunc(size / 1.1): 9 -> 8, and a cell
// height (negative size) -9 -> -8.
INSTANTIATE_TEST_SUITE_P(Heights, ResultsCanvasSize,
                         ::testing::Values(SizeCase{"Screen", 96, -12, 9, 8, -11},
                                           SizeCase{"ScreenCell", 96, 12, -9, -8, 11},
                                           SizeCase{"Printer", 600, -75, 9, 8, -67},
                                           SizeCase{"Rounded", 96, -13, 10, 10, -13}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ResultsCanvas, MulDivRoundsHalvesAwayFromZero) {
  // 8 * 96 / 72 is 10.67, which plain integer division would cut to 10.
  EXPECT_EQ(mul_div(8, 96, 72), 11);
  EXPECT_EQ(mul_div(-8, 96, 72), -11);
  EXPECT_EQ(mul_div(3, 1, 2), 2);
  EXPECT_EQ(mul_div(-3, 1, 2), -2);
  EXPECT_EQ(mul_div(5, 1, 4), 1);
}

TEST(ResultsCanvas, PixelsAreReadAndWrittenOnImagesOnly) {
  QImage image = white(8, 8);
  {
    Canvas c(image);
    EXPECT_TRUE(c.has_pixels());
    c.set_pixel(3, 4, 0x123456);
    EXPECT_EQ(c.pixel(3, 4), std::optional<Rgb>(0x123456));
    // Valid columns are 0 to 7, so 8 is the first one outside.
    EXPECT_EQ(c.pixel(8, 0), std::nullopt);
    EXPECT_EQ(c.pixel(-1, 0), std::nullopt);
    c.set_pixel(-1, 0, kBlack);  // outside: nothing happens
  }
  QPicture picture;
  Canvas p(picture);
  EXPECT_FALSE(p.has_pixels());
  EXPECT_EQ(p.pixel(0, 0), std::nullopt);
  // A picture records drawing commands and has no pixels to search, so the fill only has to return
  // without failing.
  p.flood_fill(0, 0, kWhite, FillStyle::Surface);
}

TEST(ResultsCanvas, SurfaceFillSpreadsToTheFourNeighboursOnly) {
  // Two white cells that touch only at a corner are separate regions.
  QImage image(5, 5, QImage::Format_RGB32);
  image.fill(Qt::black);
  image.setPixel(1, 1, 0xFFFFFFFF);
  image.setPixel(2, 2, 0xFFFFFFFF);
  image.setPixel(2, 3, 0xFFFFFFFF);
  {
    Canvas c(image);
    c.set_brush_colour(kRed);
    // A surface fill replaces connected pixels of the given colour. From (2, 2) it reaches (2, 3)
    // across a shared edge but not (1, 1), which lies diagonally.
    c.flood_fill(2, 2, kWhite, FillStyle::Surface);
  }
  EXPECT_EQ(at(image, 2, 2), kRed);
  EXPECT_EQ(at(image, 2, 3), kRed);
  EXPECT_EQ(at(image, 1, 1), kWhite);
  EXPECT_EQ(at(image, 0, 0), kBlack);
}

TEST(ResultsCanvas, BorderFillStopsAtTheBorderColour) {
  QImage image = white(20, 20);
  {
    Canvas c(image);
    c.set_pen_colour(kBlue);
    c.set_brush_style(BrushStyle::Clear);
    c.rectangle(2, 2, 12, 12);
    c.set_pixel(6, 6, kRed);  // another colour inside is filled over
    // Setting the colour also turns the clear brush solid again. The clear style was needed only
    // to keep the rectangle's inside unpainted.
    c.set_brush_colour(kGreen);
    c.flood_fill(5, 5, kBlue, FillStyle::Border);
  }
  EXPECT_EQ(at(image, 5, 5), kGreen);
  EXPECT_EQ(at(image, 6, 6), kGreen);
  EXPECT_EQ(at(image, 10, 10), kGreen);
  EXPECT_EQ(at(image, 2, 2), kBlue);
  EXPECT_EQ(at(image, 15, 15), kWhite);
  // The outline occupies columns and rows 2 and 11, leaving 3 to 10 inside, which is 8 by 8 and
  // includes the former red pixel.
  EXPECT_EQ(count_colour(image, kGreen), 8 * 8);
}

TEST(ResultsCanvas, FloodFillCoversALargeWindingRegion) {
  // A serpentine corridor one pixel wide: a recursive fill would nest as deep
  // as the corridor is long.
  const int n = 401;
  QImage image(n, n, QImage::Format_RGB32);
  image.fill(Qt::black);
  int corridor = 0;
  for (int y = 0; y < n; y += 2) {
    for (int x = 0; x < n; ++x) image.setPixel(x, y, 0xFFFFFFFF);
    corridor += n;
    if (y + 1 < n) {
      // The links between rows alternate sides: y = 0 opens the right end of row 1, y = 2 the left
      // end of row 3. The fill must therefore cross each full row to reach the next.
      image.setPixel((y / 2) % 2 == 0 ? n - 1 : 0, y + 1, 0xFFFFFFFF);
      ++corridor;
    }
  }
  {
    Canvas c(image);
    c.set_brush_colour(kRed);
    c.flood_fill(0, 0, kWhite, FillStyle::Surface);
  }
  // With n = 401 there are 201 white rows and 200 links, so 201 * 401 + 200 = 80801 pixels must
  // turn red.
  EXPECT_EQ(count_colour(image, kRed), corridor);
  EXPECT_EQ(count_colour(image, kWhite), 0);
}

}  // namespace
}  // namespace qz1::ui::test
