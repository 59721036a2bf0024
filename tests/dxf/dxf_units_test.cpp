// The units of a drawing: $INSUNITS from the HEADER section, the caller's
// units in its place, the conversion to millimetres before snapping, and the
// warning when the extent suggests wrong units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/dxf_writer.h"
#include "dxf/kept_drawing.h"
#include "model/errors.h"

namespace qz1 {
namespace {

using test::Seg;
using Source = DxfReadInfo::UnitsSource;

// State is shared by the reads of one test: `st`, `info` and `messages` carry over from one read()
// to the next. A test that reads twice and checks the messages of the second read has to clear
// `messages` in between.
class DxfUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback appends in call order, so the tests can check the sequence of messages as well
    // as their text. It captures `this`, which is fine because `st` belongs to the same fixture
    // object.
    st.cb.message = [this](const std::string& m) { messages.push_back(m); };
  }
  // Returns the reader's code, 0 for a drawing that was read, even when it came with warnings.
  int read(const std::string& text, DxfUnits units = DxfUnits::FromFile) {
    return read_dxf(st, text, DxfReadOptions{units}, &info);
  }
  // Only the first `nx` entries are taken, so the result can be compared with a plain list of the
  // expected lines whatever `st.grid_x` holds after them.
  std::vector<float> grid_x() const { return std::vector<float>(st.grid_x.begin(), st.grid_x.begin() + st.input.nx); }
  std::vector<float> grid_y() const { return std::vector<float>(st.grid_y.begin(), st.grid_y.begin() + st.input.ny); }

  ModelState st;
  DxfReadInfo info;
  std::vector<std::string> messages;
};

// The example wall with its 12.5 mm board, every coordinate divided by
// `per_unit` (millimetres per drawing unit).
std::vector<Seg> wall_in(double per_unit) {
  // layout_segments() puts the four frame sides first and the inner lines after them.
  // PolylinesAndBlocksAreConvertedToo relies on that order.
  std::vector<Seg> s = test::layout_segments(test::plain_wall_layout());
  // Divided as doubles and written with ten significant digits, so the text need not convert back
  // exactly: 1110 mm in inches is written 43.7007874, and times 25.4 that is 1109.99999996. The
  // tests still expect exactly 1110 in the grid.
  for (Seg& x : s) {
    x.x1 /= per_unit;
    x.y1 /= per_unit;
    x.x2 /= per_unit;
    x.y2 /= per_unit;
  }
  return s;
}

// The grid lines of plain_wall_layout(), to be changed together with it. All are whole or half
// millimetres, which a float holds exactly, so the tests can compare with EXPECT_EQ instead of a
// tolerance.
const std::vector<float> kWallX = {0, 100, 1010, 1110};
const std::vector<float> kWallY = {0, 100, 112.5f, 137.5f, 287.5f, 307.5f, 407.5f};

// One drawing whose coordinates really are in the units its header states; `per_unit` must match
// `used`, or the grid comes out scaled.
struct FileUnitsCase {
  const char* name;
  std::string insunits;  // empty: no $INSUNITS
  double per_unit;
  DxfUnits used;
  Source source;
};

class FileUnits : public DxfUnitsTest, public ::testing::WithParamInterface<FileUnitsCase> {};

TEST_P(FileUnits, GiveTheGridInMillimetres) {
  const FileUnitsCase& c = GetParam();
  ASSERT_EQ(read(test::drawing_file(test::line_entities(wall_in(c.per_unit)), test::header_section(c.insunits))), 0);
  // The streamed part is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(grid_x(), kWallX);
  EXPECT_EQ(grid_y(), kWallY);
  EXPECT_EQ(info.units, c.used);
  EXPECT_EQ(info.units_source, c.source);
  // The header value is reported as the text in the file, which is how a missing value ("")
  // differs from a stated 0 although both count as Unitless.
  EXPECT_EQ(info.file_insunits, c.insunits);
  EXPECT_EQ(info.width_mm, 1110.0f);
  EXPECT_EQ(info.height_mm, 407.5f);
}

// The last argument turns `name` into the test name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Drawings, FileUnits,
                         ::testing::Values(FileUnitsCase{"no_insunits", "", 1, DxfUnits::Millimetre, Source::Unitless},
                                           FileUnitsCase{"unitless", "0", 1, DxfUnits::Millimetre, Source::Unitless},
                                           FileUnitsCase{"millimetre", "4", 1, DxfUnits::Millimetre, Source::File},
                                           FileUnitsCase{"centimetre", "5", 10, DxfUnits::Centimetre, Source::File},
                                           FileUnitsCase{"metre", "6", 1000, DxfUnits::Metre, Source::File},
                                           FileUnitsCase{"inch", "1", 25.4, DxfUnits::Inch, Source::File}),
                         [](const ::testing::TestParamInfo<FileUnitsCase>& i) { return std::string(i.param.name); });

TEST_F(DxfUnitsTest, PolylinesAndBlocksAreConvertedToo) {
  // The frame of the wall as a closed LWPOLYLINE and its inner lines in a
  // block placed at half the drawing's width, all in metres.
  std::vector<Seg> inner = wall_in(1000);
  // Drops the four frame sides, which the LWPOLYLINE draws instead.
  inner.erase(inner.begin(), inner.begin() + 4);
  for (Seg& s : inner) {
    // Moves the lines left by what the INSERT adds again: x = 0.1 m becomes -0.455 in the block,
    // and -0.455 + 0.555 is 0.1 m, or 100 mm. If the insertion point were not converted along with
    // the lines, the grid would be off.
    s.x1 -= 0.555;
    s.x2 -= 0.555;
  }
  const std::string text = test::drawing_file(
      test::lwpolyline_entity(test::Poly{{{0, 0}, {1.11, 0}, {1.11, 0.4075}, {0, 0.4075}}, true, "FRAME"}) +
          test::insert_entity(test::Insert{"INNER", 0.555, 0}),
      test::header_section("6") + test::blocks_section({test::Block{"INNER", 0, 0, test::line_entities(inner)}}));
  ASSERT_EQ(read(text), 0);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(grid_x(), kWallX);
  EXPECT_EQ(grid_y(), kWallY);
}

TEST_F(DxfUnitsTest, SlantedLineIsReportedInMillimetres) {
  // In centimetres, so the end point 0.5, 0.25 must be reported as 5, 2.5. A slanted line gives a
  // message but does not fail the read.
  ASSERT_EQ(read(test::drawing_file(test::line_entities({{0, 0, 0, 1}, {0, 0, 0.5, 0.25}}), test::header_section("5"))),
            0);
  EXPECT_EQ(messages, std::vector<std::string>({"斜めのラインがあります0  0  5  2.5"}));
}

TEST_F(DxfUnitsTest, MillimetreDrawingKeepsTheValuesAsRead) {
  // Values whose snapping depends on the last bit of the float read: a
  // drawing in mm, stated or not, gives the same table bit for bit.
  const std::vector<Seg> segs = {
      {99.996, 0, 99.996, 10}, {12.99, 0, 12.99, 10}, {-12.34, 0.05, 200.15, 0.05}, {0.35, 7.45, 0.35, 1e4}};
  ModelState plain;
  ASSERT_EQ(read_dxf(plain, test::dxf_of(segs)), 0);
  // Four ways to arrive at a factor of 1: the caller says mm, the file says mm, the file says
  // unitless, and the caller's mm overrides a file in metres.
  for (const auto& [insunits, units] : std::vector<std::pair<std::string, DxfUnits>>{{"", DxfUnits::Millimetre},
                                                                                     {"4", DxfUnits::FromFile},
                                                                                     {"0", DxfUnits::FromFile},
                                                                                     {"6", DxfUnits::Millimetre}}) {
    SCOPED_TRACE("$INSUNITS '" + insunits + "'");
    messages.clear();
    ASSERT_EQ(read(test::drawing_file(test::line_entities(segs), test::header_section(insunits)), units), 0);
    // Must stop the test on a mismatch, because the loop indexes both tables by the size of
    // `plain`.
    ASSERT_EQ(st.line_table.size(), plain.line_table.size());
    for (size_t i = 0; i < plain.line_table.size(); ++i) {
      EXPECT_EQ(st.line_table[i].x1, plain.line_table[i].x1);
      EXPECT_EQ(st.line_table[i].y1, plain.line_table[i].y1);
      EXPECT_EQ(st.line_table[i].x2, plain.line_table[i].x2);
      EXPECT_EQ(st.line_table[i].y2, plain.line_table[i].y2);
    }
    // Compares the whole containers, unlike grid_x(), so entries after the first `nx` have to
    // agree too.
    EXPECT_EQ(st.grid_x, plain.grid_x);
    EXPECT_EQ(st.grid_y, plain.grid_y);
  }
}

// ---- the caller's units ----

struct OverrideCase {
  const char* name;
  std::string insunits;
  double per_unit;  // how the coordinates are written
  DxfUnits given;
};

// Here `per_unit` follows `given` and not `insunits`, so the expected grid appears only if the
// caller's units win. With "centimetre_over_inch" the width is written as 111: times 10 it is 1110
// mm, while the file's inches would make it 2819.4 mm.
class CallerUnits : public DxfUnitsTest, public ::testing::WithParamInterface<OverrideCase> {};

TEST_P(CallerUnits, ReplaceTheFileUnits) {
  const OverrideCase& c = GetParam();
  ASSERT_EQ(
      read(test::drawing_file(test::line_entities(wall_in(c.per_unit)), test::header_section(c.insunits)), c.given), 0);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(grid_x(), kWallX);
  EXPECT_EQ(grid_y(), kWallY);
  EXPECT_EQ(info.units, c.given);
  EXPECT_EQ(info.units_source, Source::Caller);
  // The file's own value is still reported although it was not used.
  EXPECT_EQ(info.file_insunits, c.insunits);
}

INSTANTIATE_TEST_SUITE_P(Drawings, CallerUnits,
                         ::testing::Values(OverrideCase{"mm_over_metre", "6", 1, DxfUnits::Millimetre},
                                           OverrideCase{"metre_over_unitless", "", 1000, DxfUnits::Metre},
                                           OverrideCase{"centimetre_over_inch", "1", 10, DxfUnits::Centimetre},
                                           OverrideCase{"inch_over_mm", "4", 25.4, DxfUnits::Inch},
                                           // The caller's units leave no room for a value the reader
                                           // does not know.
                                           OverrideCase{"metre_over_unknown_units", "2", 1000, DxfUnits::Metre}),
                         [](const ::testing::TestParamInfo<OverrideCase>& i) { return std::string(i.param.name); });

TEST_F(DxfUnitsTest, UnknownUnitsAreNamedAndReadAsMillimetres) {
  ASSERT_EQ(read(test::drawing_file(test::line_entities(wall_in(1)), test::header_section("2"))), 0);
  // The text is written out in full here to pin its wording; other tests build it with
  // dxf_unknown_units_message().
  EXPECT_EQ(messages,
            std::vector<std::string>({"図面の単位（$INSUNITS = 2）は読み込めません。読み込める単位は 1（インチ）、"
                                      "4（mm）、5（cm）、6（m）と 0（単位なし）です。mmとして読み込みました。"}));
  EXPECT_EQ(grid_x(), kWallX);
  EXPECT_EQ(info.units, DxfUnits::Millimetre);
  // Unknown is kept apart from Unitless, though both are read as millimetres.
  EXPECT_EQ(info.units_source, Source::Unknown);
  EXPECT_EQ(info.file_insunits, "2");
}

TEST_F(DxfUnitsTest, UnitsValueThatIsNoNumberIsNamedToo) {
  // The text "mm" is not taken as a unit name: it gets the same warning as an unknown number, and
  // the drawing is read as millimetres by default.
  ASSERT_EQ(read(test::drawing_file(test::line_entities(wall_in(1)), test::header_section("mm"))), 0);
  EXPECT_EQ(messages, std::vector<std::string>({dxf_unknown_units_message("mm")}));
  EXPECT_EQ(grid_y(), kWallY);
}

// ---- the extent warning ----

struct ExtentCase {
  // An empty `messages` means that the size is plausible and nothing may be reported.
  const char* name;
  std::string insunits;
  std::vector<Seg> segs;
  DxfUnits given;
  std::vector<std::string> messages;
};

class ExtentWarning : public DxfUnitsTest, public ::testing::WithParamInterface<ExtentCase> {};

TEST_P(ExtentWarning, FiresOnlyForImplausibleSizes) {
  const ExtentCase& c = GetParam();
  ASSERT_EQ(read(test::drawing_file(test::line_entities(c.segs), test::header_section(c.insunits)), c.given), 0);
  // Compares the complete list, so an extra message fails a case just as a missing one does.
  EXPECT_EQ(messages, c.messages);
}

// A wall 0.9 m wide and 0.4 m high drawn in metres.
const std::vector<Seg> kSmallWallInMetres = {{0, 0, 0.9, 0}, {0.9, 0, 0.9, 0.4}, {0.9, 0.4, 0, 0.4}, {0, 0.4, 0, 0}};

// Both limits are inclusive: 100000 mm and 1 mm pass, 100000.5 mm and 0.3 mm warn, and one side
// out of range is enough. The sizes in the messages are those after conversion, so 1110 read as
// metres is reported as 1110000 mm. The first case spells out the message; the others use
// dxf_extent_message().
std::vector<ExtentCase> extent_cases() {
  return {
      {"metre_drawing_read_as_mm",
       "6",
       kSmallWallInMetres,
       DxfUnits::Millimetre,
       {"図面の大きさが幅 0.9 mm、高さ 0.4 mm（単位：mm）です。単位が正しくないかもしれません。"}},
      {"metre_drawing_without_units",
       "",
       kSmallWallInMetres,
       DxfUnits::FromFile,
       {dxf_extent_message(0.9f, 0.4f, DxfUnits::Millimetre)}},
      {"metre_drawing_in_metres", "6", kSmallWallInMetres, DxfUnits::FromFile, {}},
      {"mm_drawing_read_as_metres",
       "4",
       wall_in(1),
       DxfUnits::Metre,
       {dxf_extent_message(1110000.0f, 407500.0f, DxfUnits::Metre)}},
      {"hundred_metres_is_the_most", "", {{0, 0, 100000, 0}, {0, 0, 0, 10}}, DxfUnits::FromFile, {}},
      {"beyond_a_hundred_metres",
       "",
       {{0, 0, 0, 100000.5}, {0, 0, 10, 0}},
       DxfUnits::FromFile,
       {dxf_extent_message(10, 100000.5f, DxfUnits::Millimetre)}},
      // A wall 3 m wide and 0.3 m thick in metres: only its thickness is below 1 mm.
      {"thin_side_below_one_mm",
       "",
       {{0, 0, 3, 0}, {0, 0, 0, 0.3}},
       DxfUnits::FromFile,
       {dxf_extent_message(3, 0.3f, DxfUnits::Millimetre)}},
      {"one_mm_is_the_least", "", {{0, 0, 5, 0}, {0, 0, 0, 1}}, DxfUnits::FromFile, {}},
      // A single point says nothing about units.
      {"point_only", "", {{7, 7, 7, 7}}, DxfUnits::FromFile, {}},
  };
}

INSTANTIATE_TEST_SUITE_P(Drawings, ExtentWarning, ::testing::ValuesIn(extent_cases()),
                         [](const ::testing::TestParamInfo<ExtentCase>& i) { return std::string(i.param.name); });

TEST_F(DxfUnitsTest, NotesComeInOrderAfterTheReading) {
  // Unknown units, an entity passed over and an implausible extent: three
  // notes, after the slanted line met while reading.
  const std::string text =
      test::drawing_file(test::other_entity("CIRCLE") + test::line_entities({{0, 0, 0.5, 0}, {0, 0, 0.2, 0.2}}),
                         test::header_section("9"));
  ASSERT_EQ(read(text), 0);
  // Must stop the test on a mismatch, since the lines below index four entries.
  ASSERT_EQ(messages.size(), 4u);
  // The digits show that 0.2 passed through a float before it was printed.
  EXPECT_EQ(messages[0], "斜めのラインがあります0  0  0.200000002980232  0.200000002980232");
  EXPECT_EQ(messages[1], dxf_unknown_units_message("9"));
  // The circle stands before the slanted line in the file but is reported after it, because
  // passed-over entities are counted and named once reading is done.
  EXPECT_EQ(messages[2], "読み込めない図形を無視しました：CIRCLE 1");
  // The height is 0, so the slanted line, which reaches up to 0.2, does not count towards the
  // extent.
  EXPECT_EQ(messages[3], dxf_extent_message(0.5f, 0, DxfUnits::Millimetre));
}

// ---- failures ----

TEST_F(DxfUnitsTest, CoordinateBeyondSnappingAfterConversionKeepsThePreviousDrawing) {
  // The drawing that has to survive: two lines, 4 mm wide and 10 mm high, without a header.
  ASSERT_EQ(read(test::dxf_of({{0, 0, 0, 10, "OLD"}, {0, 0, 4, 0}})), 0);
  const test::KeptDrawing kept = test::KeptDrawing::of(st);
  // Makes sure there is something to lose before the failing read.
  ASSERT_EQ(kept.line_count, 2);
  const DxfReadInfo before = info;
  messages.clear();

  // 1e6 m is 1e9 mm: beyond what snapping takes, though 1e6 is not.
  EXPECT_EQ(read(test::drawing_file(test::line_entities({{0, 0, 1e6, 0}}), test::header_section("6"))), kDxfFailed);
  EXPECT_EQ(messages, std::vector<std::string>({kDxfInvalidMessage}));
  kept.expect_in(st);
  // The previous source is Unitless, while the failing file states metres, so a partly updated
  // `info` would show here.
  EXPECT_EQ(info.units_source, before.units_source);
  EXPECT_EQ(info.width_mm, before.width_mm);
}

// ---- through the drawing window's load ----

TEST(DxfUnitsLoad, DrawingInMetresGivesTheModelItsSizesAndTellsTheUnits) {
  ModelState st;
  MainFormState form;
  Drawing d;
  DxfReadInfo info;
  const std::string text = test::drawing_file(test::line_entities(wall_in(1000)), test::header_section("6"));
  ASSERT_TRUE(load_drawing(st, form, d, text, nullptr, DxfReadOptions{}, &info));
  EXPECT_EQ(info.units, DxfUnits::Metre);
  EXPECT_EQ(d.grid_y, kWallY);
  // The board between the grid lines 100 and 112.5 mm: 12.5 mm wide.
  EXPECT_FLOAT_EQ(st.input.yl[1], 0.0125f);
  // The middle column, from 100 to 1010 mm.
  EXPECT_FLOAT_EQ(st.input.xl[1], 0.91f);
}

TEST(DxfUnitsLoad, RefusedDrawingLeavesTheInfoAlone) {
  ModelState st;
  st.cb.message = [](const std::string&) {};
  MainFormState form;
  Drawing d;
  DxfReadInfo info;
  // A marker that the file, which states "6", could not produce.
  info.file_insunits = "before";
  // Read, but too few grid lines for a model.
  const std::string text = test::drawing_file(test::line_entities({{0, 0, 0, 1}}), test::header_section("6"));
  // The refusal comes after the text has been read, so `info` may be handed over only once the
  // model has been accepted.
  EXPECT_THROW(load_drawing(st, form, d, text, nullptr, DxfReadOptions{}, &info), UserError);
  EXPECT_EQ(info.file_insunits, "before");
  // An empty text takes the other way out, a false return instead of an exception, and must leave
  // `info` alone as well.
  EXPECT_FALSE(load_drawing(st, form, d, "", nullptr, DxfReadOptions{}, &info));
  EXPECT_EQ(info.file_insunits, "before");
}

}  // namespace
}  // namespace qz1
