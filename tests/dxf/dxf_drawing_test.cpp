// The reader's drawing value and its installation: read_dxf_drawing gives the
// merged lines, the grid lines and what the reading found without any model
// state, and apply_drawing replaces whatever drawing data a state held.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/dxf_writer.h"
#include "model/main_form_state.h"
#include "support/fixtures.h"

namespace qz1 {
namespace {

using test::dxf_of;
using test::Seg;

struct Line {
  std::string layer;
  float x1, y1, x2, y2;
};

void expect_lines(const std::vector<DXFLINE>& got, const std::vector<Line>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_EQ(got[i].layer, want[i].layer);
    EXPECT_EQ(got[i].x1, want[i].x1);
    EXPECT_EQ(got[i].y1, want[i].y1);
    EXPECT_EQ(got[i].x2, want[i].x2);
    EXPECT_EQ(got[i].y2, want[i].y2);
  }
}

// Callbacks that collect the messages.
struct Messages {
  std::vector<std::string> said;
  CoreCallbacks cb;
  Messages() {
    cb.message = [this](const std::string& m) { said.push_back(m); };
  }
};

// A frame split by a stud, its bottom drawn in two pieces, a rail whose end
// at x = 70 meets no vertical line, and a slanted brace.
const std::vector<Seg> kFrame = {
    {0, 0, 60, 0, "外壁"}, {60, 0, 100, 0, "外壁"}, {100, 0, 100, 50},    {100, 50, 0, 50},
    {0, 50, 0, 0},         {40, 0, 40, 50, "間柱"}, {0, 20, 70, 20, "A"}, {0, 0, 10, 10},
};

TEST(DxfDrawingValue, HoldsTheMergedLinesAndGridOfASmallDrawing) {
  Messages m;
  const std::optional<DxfDrawing> d = read_dxf_drawing(dxf_of(kFrame), {}, m.cb);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(m.said, std::vector<std::string>({"斜めのラインがあります0  0  10  10"}));
  // The two pieces of the bottom are one line; the rest stay in table order.
  expect_lines(d->lines, {{"外壁", 0, 0, 100, 0},
                          {"0", 100, 0, 100, 50},
                          {"0", 0, 50, 100, 50},
                          {"0", 0, 0, 0, 50},
                          {"間柱", 40, 0, 40, 50},
                          {"A", 0, 20, 70, 20}});
  // x = 60 and x = 70 are only ends of horizontal lines: no grid lines.
  EXPECT_EQ(d->grid_x, std::vector<float>({0, 40, 100}));
  EXPECT_EQ(d->grid_y, std::vector<float>({0, 20, 50}));

  const DxfReadInfo& info = d->info;
  EXPECT_EQ(info.units, DxfUnits::Millimetre);
  EXPECT_EQ(info.units_source, DxfReadInfo::UnitsSource::Unitless);
  EXPECT_TRUE(info.ignored.empty());
  // Before merging, without the slanted brace.
  expect_lines(info.segments, {{"外壁", 0, 0, 60, 0},
                               {"外壁", 60, 0, 100, 0},
                               {"0", 100, 0, 100, 50},
                               {"0", 0, 50, 100, 50},
                               {"0", 0, 0, 0, 50},
                               {"間柱", 40, 0, 40, 50},
                               {"A", 0, 20, 70, 20}});
  EXPECT_EQ(info.layers, std::vector<std::string>({"外壁", "外壁", "0", "0", "0", "間柱", "A"}));
  EXPECT_EQ(info.width_mm, 100.0f);
  EXPECT_EQ(info.height_mm, 50.0f);
}

TEST(DxfDrawingValue, NotesComeThroughTheCallbacksOfTheReading) {
  Messages m;
  const std::string text = test::drawing_file(test::other_entity("CIRCLE") + test::line_entities({{0, 0, 0.5, 0}}),
                                              test::header_section("9"));
  const std::optional<DxfDrawing> d = read_dxf_drawing(text, {}, m.cb);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(m.said,
            std::vector<std::string>({dxf_unknown_units_message("9"), "読み込めない図形を無視しました：CIRCLE 1",
                                      dxf_extent_message(0.5f, 0, DxfUnits::Millimetre)}));
  EXPECT_EQ(d->info.units_source, DxfReadInfo::UnitsSource::Unknown);
  EXPECT_EQ(d->info.file_insunits, "9");
  EXPECT_EQ(d->info.ignored, (std::map<std::string, int>{{"CIRCLE", 1}}));
}

// ---- readings that give no drawing ----

struct RefusedCase {
  const char* name;
  std::string text;
  std::vector<std::string> messages;
};

class DxfDrawingRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(DxfDrawingRefused, GivesNoDrawingAndTheMessages) {
  const RefusedCase& c = GetParam();
  Messages m;
  EXPECT_FALSE(read_dxf_drawing(c.text, {}, m.cb).has_value());
  EXPECT_EQ(m.said, c.messages);
}

const char* const kEntitiesHead = "  0\nSECTION\n  2\nENTITIES\n";
const std::string kSlanted = test::line_entities({{0, 0, 5, 5}});

std::vector<RefusedCase> refused_cases() {
  // 501 vertical lines that stay apart after merging.
  std::vector<Seg> many;
  for (int i = 0; i < 501; ++i)
    many.push_back(
        {static_cast<double>(i % 250), 20.0 * (i / 250), static_cast<double>(i % 250), 20.0 * (i / 250) + 10});
  return {
      {"binary_file", "AutoCAD Binary DXF\r\n\x1a", {kDxfBinaryMessage}},
      {"no_entities_section", "  0\nSECTION\n  2\nHEADER\n  0\nENDSEC\n  0\nEOF\n", {kDxfInvalidMessage}},
      // Cut inside a LINE: the cut is told, the slanted line before it is
      // not (its coordinates may be what the cut made).
      {"cut_inside_a_line_after_a_slanted_one",
       kEntitiesHead + kSlanted + "  0\nLINE\n  8\nA\n 10\n1\n",
       {"不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、"
        "28 行目でファイルが終わっています。"}},
      {"whole_entities_without_the_end",
       kEntitiesHead + kSlanted + test::line_entities({{0, 0, 0, 5}}),
       {"不正なDXFファイルです。2 行目からのセクション「ENTITIES」が ENDSEC で閉じられないまま、"
        "40 行目でファイルが終わっています。"}},
      // A failure inside the file shows the slanted line met before it.
      {"bad_coordinate_after_a_slanted_line",
       kEntitiesHead + kSlanted + "  0\nLINE\n  8\nA\n 10\nabc\n 20\n0\n 11\n0\n 21\n1\n  0\nENDSEC\n  0\nEOF\n",
       {"斜めのラインがあります0  0  5  5", kDxfInvalidMessage}},
      {"too_many_lines_after_merging", dxf_of(many), {kDxfTooManyLinesMessage}},
  };
}

INSTANTIATE_TEST_SUITE_P(Files, DxfDrawingRefused, ::testing::ValuesIn(refused_cases()),
                         [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// ---- installing a drawing ----

// The drawing data of st is exactly d: its lines, its grid lines with their
// counts, and nothing of a previous drawing past them.
void expect_holds(const ModelState& st, const DxfDrawing& d) {
  ASSERT_EQ(st.line_table.size(), d.lines.size());
  EXPECT_EQ(st.line_count, static_cast<int>(d.lines.size()));
  for (size_t i = 0; i < d.lines.size(); ++i) {
    EXPECT_STREQ(st.line_table[i].layer, d.lines[i].layer);
    EXPECT_EQ(st.line_table[i].x1, d.lines[i].x1);
    EXPECT_EQ(st.line_table[i].y1, d.lines[i].y1);
    EXPECT_EQ(st.line_table[i].x2, d.lines[i].x2);
    EXPECT_EQ(st.line_table[i].y2, d.lines[i].y2);
  }
  ASSERT_EQ(st.input.nx, static_cast<int>(d.grid_x.size()));
  ASSERT_EQ(st.input.ny, static_cast<int>(d.grid_y.size()));
  for (size_t i = 0; i < st.grid_x.size(); ++i)
    EXPECT_EQ(st.grid_x[i], i < d.grid_x.size() ? d.grid_x[i] : 0.0f) << "grid_x[" << i << "]";
  for (size_t i = 0; i < st.grid_y.size(); ++i)
    EXPECT_EQ(st.grid_y[i], i < d.grid_y.size() ? d.grid_y[i] : 0.0f) << "grid_y[" << i << "]";
}

DxfDrawing drawing_of(const std::string& text) {
  Messages m;
  std::optional<DxfDrawing> d = read_dxf_drawing(text, {}, m.cb);
  if (!d) throw std::logic_error("the test drawing does not read");
  return *d;
}

struct ApplyCase {
  const char* name;
  std::string text;
};

class ApplyDrawing : public ::testing::TestWithParam<ApplyCase> {
 protected:
  void SetUp() override {
    test::set_test_materials(st);
    st.cb.message = [](const std::string&) {};
  }
  ModelState st;
};

TEST_P(ApplyDrawing, ReplacesTheDrawingOfAModelMadeFromAnother) {
  // The T junction: more lines and grid lines than any drawing below, and
  // the model arrays made from it.
  MainFormState form;
  Drawing previous;
  ASSERT_TRUE(load_drawing(st, form, previous, test::layout_dxf_file(test::t_junction_layout())));
  ASSERT_GT(st.line_count, 6);
  ASSERT_GT(st.input.nx, 4);
  const int cols = st.input.model.cols(), rows = st.input.model.rows();
  const float width = st.input.xl[1];
  const int8_t corner = st.input.model[0][0];

  const DxfDrawing d = drawing_of(GetParam().text);
  apply_drawing(st, d);
  expect_holds(st, d);
  // The model arrays are the caller's to remake.
  EXPECT_TRUE(st.model_alloc);
  EXPECT_EQ(st.input.model.cols(), cols);
  EXPECT_EQ(st.input.model.rows(), rows);
  EXPECT_EQ(st.input.xl[1], width);
  EXPECT_EQ(st.input.model[0][0], corner);
}

TEST_P(ApplyDrawing, ReplacesATableGrownPastTheReadersLimit) {
  // A model check's outline may leave more segments than a drawing holds,
  // and every grid entry may be in use.
  st.line_table.assign(800, DXFLINE{"OUTLINE", 1, 2, 3, 4});
  st.line_count = 800;
  for (int i = 0; i < kGridCapacity; ++i)
    st.grid_x[static_cast<size_t>(i)] = st.grid_y[static_cast<size_t>(i)] = i + 1.0f;
  st.input.nx = st.input.ny = kGridCapacity;

  const DxfDrawing d = drawing_of(GetParam().text);
  apply_drawing(st, d);
  expect_holds(st, d);
}

INSTANTIATE_TEST_SUITE_P(Drawings, ApplyDrawing,
                         ::testing::Values(ApplyCase{"small_frame", dxf_of(kFrame)},
                                           // Entities, but none that gives a segment.
                                           ApplyCase{"without_lines", test::drawing_file(test::other_entity("TEXT"))}),
                         [](const ::testing::TestParamInfo<ApplyCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
