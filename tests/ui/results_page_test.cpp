// The composed results page: the boxes of its three layouts, the choice of
// the printed layout, the range text, the order the page is painted in, and
// the page of an example as PNG, PDF and clipboard bitmap.
#include "render/results_page.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <filesystem>

#include "render/model_figure.h"
#include "results_fixtures.h"
#include "support/files.h"
#include "text/text_file.h"

namespace qz1::ui::test {
namespace {

// One row of the layout table: page size w × h, text height th in pixels, and the complete layout
// expected for them. The name doubles as the suffix of the generated test's name, so it must be
// unique within the table and hold only letters, digits or underscores.
struct LayoutCase {
  const char* name;
  PageForm form;
  int w, h, th;
  PageLayout expected;
};
// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// the struct. Failures then show the case's name instead of the raw bytes of the row.
void PrintTo(const LayoutCase& row, std::ostream* os) {
  *os << row.name;
}

// Builds an expected layout from positional arguments in the order of the page's parts. Neighbours
// such as file and title, or section and bridge, have the same type, so the compiler accepts them
// swapped. A case whose bridge panel follows the section panel gives -1 as that panel's y, since
// its place is known only while painting.
PageLayout layout(PageForm form, TextAt file, TextAt title, Box figure, TextAt contour_title, Box contours,
                  TextAt legend_title, TextAt resistance, LegendBox legend, Box section, Box bridge, bool follows,
                  int extra) {
  PageLayout p;
  p.form = form;
  p.file_name = file;
  p.model_title = title;
  p.figure = figure;
  p.contour_title = contour_title;
  p.contours = contours;
  p.legend_title = legend_title;
  p.resistance_line = resistance;
  p.legend = legend;
  p.section_panel = section;
  p.bridge_panel = bridge;
  p.bridge_follows_section = follows;
  p.contour_pen_extra = extra;
  return p;
}

class ResultsPageLayout : public ::testing::TestWithParam<LayoutCase> {};

// Compares part by part with EXPECT, so one run reports each field that differs. The table pins
// truncation as well: with th 13 the resistance line is at 23 + 19.5 = 42.5, cut to 42, while the
// legend box starts at 23 + 39 = 62.
TEST_P(ResultsPageLayout, Boxes) {
  const LayoutCase& k = GetParam();
  const PageLayout p = results_page_layout(k.form, k.w, k.h, k.th);
  const PageLayout& e = k.expected;
  EXPECT_EQ(p.file_name, e.file_name);
  EXPECT_EQ(p.model_title, e.model_title);
  EXPECT_EQ(p.figure, e.figure);
  EXPECT_EQ(p.contour_title, e.contour_title);
  EXPECT_EQ(p.contours, e.contours);
  EXPECT_EQ(p.legend_title, e.legend_title);
  EXPECT_EQ(p.resistance_line, e.resistance_line);
  // The legend's width and height are floats compared exactly. This works because the expected
  // values, 839.5 among them, have exact binary forms.
  EXPECT_EQ(p.legend, e.legend);
  EXPECT_EQ(p.section_panel, e.section_panel);
  EXPECT_EQ(p.bridge_panel, e.bridge_panel);
  EXPECT_EQ(p.bridge_follows_section, e.bridge_follows_section);
  EXPECT_EQ(p.contour_pen_extra, e.contour_pen_extra);
}

// The window's design size with the 12-pixel font, and an A4 page at 600 dots
// per inch (4960 × 7016) with a 75-pixel font. L = 4960 / 13 + 10 = 391.
INSTANTIATE_TEST_SUITE_P(
    Forms, ResultsPageLayout,
    ::testing::Values(LayoutCase{"Screen", PageForm::Screen, 784, 562, 12,
                                 layout(PageForm::Screen, {10, 0}, {10, 22}, {10, 34, 326, 234}, {10, 303},
                                        {10, 315, 290, 198}, {392, 22}, {392, 40}, {392, 58, 392.0f, 234.0f},
                                        {392, 293, 392, 140}, {392, -1, 392, 140}, true, 0)},
                      LayoutCase{"ScreenOddTextHeight", PageForm::Screen, 800, 600, 13,
                                 layout(PageForm::Screen, {10, 0}, {10, 23}, {10, 36, 333, 250}, {10, 323},
                                        {10, 336, 294, 211}, {400, 23}, {400, 42}, {400, 62, 400.0f, 250.0f},
                                        {400, 313, 400, 150}, {400, -1, 400, 150}, true, 0)},
                      LayoutCase{"PrintTall", PageForm::PrintTall, 4960, 7016, 75,
                                 layout(PageForm::PrintTall, {391, 0}, {391, 150}, {391, 235, 2066, 2923}, {391, 3518},
                                        {391, 3593, 1841, 2698}, {2480, 85}, {2480, 197}, {2480, 310, 2480.0f, 2923.0f},
                                        {2480, 3583, 2480, 1754}, {2480, -1, 2480, 1754}, true, 0)},
                      LayoutCase{"PrintWide", PageForm::PrintWide, 4960, 7016, 75,
                                 layout(PageForm::PrintWide, {391, 0}, {391, 150}, {391, 160, 4196, 1754}, {391, 3742},
                                        {391, 3818, 3971, 1529}, {391, 1951}, {391, 2064}, {391, 2178, 4960.0f, 839.5f},
                                        {391, 3053, 4196, 877}, {391, 5422, 4196, 802}, false, 1)}),
    [](const auto& i) { return std::string(i.param.name); });

struct FormCase {
  const char* name;
  float W, H;
  PageForm form;
};
void PrintTo(const FormCase& row, std::ostream* os) {
  *os << row.name;
}

class ResultsPrintForm : public ::testing::TestWithParam<FormCase> {};

// Builds one inner cell of W × H metres, so the model's extents are just these two numbers. The
// square case fixes the boundary: equal height and width still give the tall form.
TEST_P(ResultsPrintForm, WideOnlyWhenLessHighThanWide) {
  const FormCase& k = GetParam();
  ModelState st;
  build_grid_model(st, {k.W}, {k.H}, {"ZXZ", "Z1Z", "ZVZ"});
  EXPECT_EQ(print_form(st, 4960, 7016), k.form);
}

INSTANTIATE_TEST_SUITE_P(Models, ResultsPrintForm,
                         ::testing::Values(FormCase{"Wide", 2.0f, 1.0f, PageForm::PrintWide},
                                           FormCase{"Square", 1.0f, 1.0f, PageForm::PrintTall},
                                           FormCase{"Tall", 1.0f, 2.0f, PageForm::PrintTall}),
                         [](const auto& i) { return std::string(i.param.name); });

// Covers the empty mesh first, then rounding. 0.4 goes to 0 and 19.6 to 20, and -0.5 goes to -1,
// which neither truncation nor rounding halves to even would give.
TEST(ResultsPage, RangeTextRoundsToWholeDegrees) {
  ModelState st;
  EXPECT_EQ(temperature_range_text(st), "(min:999,  max:-999)") << "no nodes: the start values stand";
  st.mesh.nnode = 3;
  // The array gets as many elements as nnode says, and all three are set before the text is asked
  // for.
  alloc_float_1D(3, st.solution.tem, "tem");
  st.solution.tem[0] = 0.4f;
  st.solution.tem[1] = 19.6f;
  st.solution.tem[2] = 7.0f;
  EXPECT_EQ(temperature_range_text(st), "(min:0,  max:20)");
  st.solution.tem[0] = -0.5f;
  EXPECT_EQ(temperature_range_text(st), "(min:-1,  max:20)");
}

// A small solved-looking plain wall: 20 below falling to 0 above.
void small_wall(ModelState& st) {
  // Two columns of 0.25 m and two rows of 0.1 m, all of material 1, so the wall is 0.5 m wide and
  // 0.2 m high.
  build_grid_model(st, {0.25f, 0.25f}, {0.1f, 0.1f}, {"ZXXZ", "Z11Z", "Z11Z", "ZVVZ"});
  // A u of 1 on both inner columns gives the model figure its section lines.
  st.checked.sc_x[1].u = 1.0f;
  st.checked.sc_x[2].u = 1.0f;
  // The temperature depends on the row index j only: 20, 10 and 0 for j = 0, 1 and 2. Hence the
  // range text (min:0,  max:20) that the page tests expect.
  build_unit_mesh(st, [](int, int j) { return 20.0f - 10.0f * j; });
  st.checked.wall_type = 1;
  st.model_file_name = "/data/壁.qz1";
}

// Paints into a recorder and looks texts up by how they begin, then compares their positions with
// a layout computed for the same size. The 12 passed there must equal the text height of the
// recorder's fixed metrics, or the two would disagree.
TEST(ResultsPage, ScreenPaintsInOrderAndTheBridgePanelFollowsTheSectionPanel) {
  ModelState st;
  small_wall(st);
  RecordingCanvas c(784, 562, true);
  ResultsSettings s;
  drawResultsPage(c, st, s, PageForm::Screen, 784, 562);
  const PageLayout p = results_page_layout(PageForm::Screen, 784, 562, 12);
  const TextRec file = c.text_starting("/data/壁.qz1");
  EXPECT_EQ(QPoint(file.x, file.y), QPoint(10, 0));
  const TextRec title = c.text_starting("■コンター線図");
  EXPECT_EQ(QPoint(title.x, title.y), QPoint(p.contour_title.x, p.contour_title.y));
  const TextRec range = c.text_starting("(min:");
  EXPECT_EQ(range.text, "(min:0,  max:20)");
  EXPECT_EQ(range.y, title.y);
  // The title has 7 characters, each counted as half the text height: 10 + 7 · 6 = 52. Characters
  // are counted, not bytes, of which UTF-8 needs three for each of these.
  EXPECT_EQ(range.x, title.x + code_points("■コンター線図") * (std::abs(title.font_height) / 2))
      << "the range continues the title";
  EXPECT_EQ(title.font_height, 12) << "the model figure left its upward font's cell height";
  const TextRec resistance = c.text_starting("室内側熱伝達抵抗:");
  EXPECT_EQ(QPoint(resistance.x, resistance.y), QPoint(392, 40));
  // The bridge panel 5 pixels below where the section panel left off: its KA
  // line plus two lines of 13.
  const TextRec ka = c.text_starting("※平均熱貫流率 KA： ");
  const TextRec bridge = c.text_starting("※温度条件 [℃]");
  // The layout only holds -1 for this panel's y, so the expected place has to come from the
  // painted KA line: 31 pixels below it.
  EXPECT_EQ(QPoint(bridge.x, bridge.y), QPoint(392, ka.y + 2 * 13 + 5));
  for (const LineRec& l : c.lines)
    if (l.colour == kRed) {
      EXPECT_EQ(l.width, 1);
    }
  EXPECT_EQ(s.contour_pen_width, 1);
}

// The form is passed in directly, so the model's proportions play no part in choosing it here. The
// pen is the setting's 1 plus the wide layout's extra 1, giving 2.
TEST(ResultsPage, WidePrintThickensTheContoursAndSetsTheWidthBack) {
  ModelState st;
  small_wall(st);
  ResultsSettings s;
  s.contour_pen_width = 1;
  // An eighth of the A4 page at 600 dots per inch, 620 × 877, divides without remainder and so
  // keeps the page's proportions.
  RecordingCanvas c(4960 / 8, 7016 / 8, true);
  drawResultsPage(c, st, s, PageForm::PrintWide, 4960 / 8, 7016 / 8);
  int red = 0;
  for (const LineRec& l : c.lines)
    if (l.colour == kRed) {
      ++red;
      EXPECT_EQ(l.width, 2);
    }
  // Without this count the width check above would also pass on a page with no contour lines at
  // all.
  EXPECT_GT(red, 0);
  EXPECT_EQ(s.contour_pen_width, 1);
  // Print writes title and range as a single text, whereas the screen form writes two texts side
  // by side.
  EXPECT_EQ(c.text_starting("■コンター線図").text, "■コンター線図(min:0,  max:20)") << "one text";

  RecordingCanvas tall(4960 / 8, 7016 / 8, true);
  // Uses the same settings object again, so a width left at 2 by the wide page would show up in
  // these lines.
  drawResultsPage(tall, st, s, PageForm::PrintTall, 4960 / 8, 7016 / 8);
  for (const LineRec& l : tall.lines)
    if (l.colour == kRed) {
      EXPECT_EQ(l.width, 1);
    }
}

// ---- files ----

bool starts_with(const std::string& bytes, const std::string& head) {
  // Starting rfind at position 0 tests only the beginning instead of searching the whole file.
  // Bytes shorter than the head, including an empty file, give false.
  return bytes.rfind(head, 0) == 0;
}

// Renders without giving a size, so the 1200 × 900 checked below is the default. The colour checks
// then cut out the layout's boxes and count exact matches of each material's colour.
TEST(ResultsPageFiles, ExamplePageAsPngAndPdf) {
  ModelState st;
  solve_example(st, "plain_wall.qz1");
  qz1::test::TempDir dir;
  ResultsSettings s;
  render_results_page_png(st, s, dir.file("page.png"));
  render_results_page_pdf(st, s, dir.file("page.pdf"));

  const std::string pdf = read_file_bytes(dir.file("page.pdf"));
  EXPECT_TRUE(starts_with(pdf, "%PDF"));
  EXPECT_GT(pdf.size(), 1000u);

  QImage png(QString::fromStdString(dir.file("page.png")));
  // A file that cannot be loaded gives a null image, and ASSERT ends the test before any pixel is
  // read.
  ASSERT_FALSE(png.isNull());
  EXPECT_EQ(png.size(), QSize(1200, 900));
  EXPECT_GT(count_colour(png, kRed), 100) << "contour lines";
  // Material colours inside the model figure's box.
  const PageLayout p = results_page_layout(PageForm::Screen, 1200, 900, 12);
  const QImage figure = png.copy(p.figure.x, p.figure.y, p.figure.w, p.figure.h);
  for (int m : {1, 3, 7, 9, 13})
    EXPECT_GT(count_colour(figure, st.input.mat_table[static_cast<size_t>(m)].colour), 0) << "material " << m;
  // The legend holds a colour box of every material.
  const QImage legend = png.copy(p.legend.x, p.legend.y, static_cast<int>(p.legend.w), static_cast<int>(p.legend.h));
  for (int m : {1, 3, 7, 9, 13})
    EXPECT_GT(count_colour(legend, st.input.mat_table[static_cast<size_t>(m)].colour), 0) << "legend " << m;
}

// Format and file name are set before printing, so Qt writes a PDF file and no device is involved.
// The contour width must be back at 1 afterwards, whichever form the model leads to.
TEST(ResultsPageFiles, PrintingToAPdfPrinterNeedsNoPrinter) {
  ModelState st;
  solve_example(st, "corner.qz1");
  qz1::test::TempDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("print.pdf")));
  ResultsSettings s;
  print_results_page(printer, st, s);
  EXPECT_TRUE(starts_with(read_file_bytes(dir.file("print.pdf")), "%PDF"));
  EXPECT_EQ(s.contour_pen_width, 1);
}

// The exception type separates the two causes: std::invalid_argument for a size out of range,
// FileError for a path that cannot be written.
TEST(ResultsPageFiles, BadSizeOrPathIsRefusedAndAnExistingFileStays) {
  ModelState st;
  small_wall(st);
  qz1::test::TempDir dir;
  ResultsSettings s;
  EXPECT_THROW(render_results_page_png(st, s, dir.file("a.png"), 0, 900), std::invalid_argument);
  EXPECT_THROW(render_results_page_png(st, s, dir.file("a.png"), 1200, 1000000), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.png")));
  EXPECT_THROW(render_results_page_png(st, s, dir.file("no/such/folder/a.png")), FileError);
  EXPECT_THROW(render_results_page_pdf(st, s, dir.file("no/such/folder/a.pdf")), FileError);

  // A bad size must be refused before the target is opened for writing. If it were opened first,
  // the old content would already be lost when the exception comes.
  qz1::test::write_bytes(dir.file("keep.png"), "old");
  EXPECT_THROW(render_results_page_png(st, s, dir.file("keep.png"), -5, 10), std::invalid_argument);
  EXPECT_EQ(qz1::test::read_bytes(dir.file("keep.png")), "old");
}

TEST(ResultsPageFiles, ClipboardBitmapHoldsThePlainFigureWithAMargin) {
  ModelState st;
  solve_example(st, "t_junction.qz1");
  const QImage plain = model_figure_bitmap(st, 320, 240, kBlack);
  // The bitmap is 8 pixels larger than the requested figure in each direction: 320 + 8 and 240 +
  // 8.
  EXPECT_EQ(plain.size(), QSize(328, 248));
  // The mask drops the alpha byte, so only red, green and blue are compared.
  for (int k = 0; k < 328; ++k) EXPECT_EQ(plain.pixel(k, 0) & 0xFFFFFFu, kWhite) << "top margin";
  for (int k = 0; k < 248; ++k) EXPECT_EQ(plain.pixel(0, k) & 0xFFFFFFu, kWhite) << "left margin";
  EXPECT_GT(count_colour(plain, st.input.mat_table[1].colour), 0);

  // The same figure with section lines has them where the plain one has none:
  // their dotted tails run below the wall's lower edge.
  QImage full(328, 248, QImage::Format_RGB32);
  // A new QImage has uninitialised pixels; without the fill, leftover values could be counted as
  // blue.
  full.fill(Qt::white);
  {
    // The block ends the canvas before the pixels of the image are read.
    Canvas c(full);
    drawModelFigure(c, st, {3, 3, 320, 240}, kBlack);
  }
  int m = 0;  // the margin of the dimension lines: 3 · (text height of "0" + 1)
  {
    // One pixel is enough, as the canvas only measures text. The margin is measured because this
    // canvas uses a real font, not the recorder's fixed metrics, where it would be 39.
    QImage probe(1, 1, QImage::Format_RGB32);
    Canvas c(probe);
    m = 3 * (c.text_height("0") + 1);
  }
  // The figure is fitted into the box less the margin, so the same reduction is needed here to
  // find where the wall really lies.
  const FigurePlacement fp = figurePlacement(st, {3, 3, 320 - m, 240 - m});
  // The wall's lower edge plus 2 pixels, so that blue on the edge itself is not counted.
  const int below = static_cast<int>(fp.y0 + fp.H * fp.s) + 2;
  // Counts blue pixels in a strip of up to 8 rows across the full width, stopping at the image's
  // bottom because pixel() needs valid coordinates.
  auto blue_below = [&](const QImage& im) {
    int n = 0;
    for (int x = 0; x < im.width(); ++x)
      for (int y = below; y < below + 8 && y < im.height(); ++y) n += (im.pixel(x, y) & 0xFFFFFFu) == kBlue;
    return n;
  };
  EXPECT_GT(blue_below(full), 0);
  EXPECT_EQ(blue_below(plain), 0);
}

}  // namespace
}  // namespace qz1::ui::test
