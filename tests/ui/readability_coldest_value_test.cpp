// The coldest indoor-surface point's value in the contour drawing: written
// last, in a framed white box beside its marker inside the figure's box, and
// kept clear of the level labels.
#include <gtest/gtest.h>

#include <QRect>
#include <regex>
#include <string>

#include "render/contours.h"
#include "results_fixtures.h"
#include "solver/min_surface.h"
#include "text/format.h"

namespace qz1::ui::test {
namespace {

QRect text_rect(RecordingCanvas& c, const TextRec& t) {
  return QRect(t.x, t.y, c.text_width(t.text), c.text_height(t.text));
}

struct SeriesCase {
  const char* name;
  const char* example;
  Box box;
  double step;
  int label_skip;
};
void PrintTo(const SeriesCase& c, std::ostream* os) {
  *os << c.name;
}

class ColdestValue : public ::testing::TestWithParam<SeriesCase> {};

TEST_P(ColdestValue, IsBoxedInsideTheFigureAndNoLabelCoversIt) {
  const SeriesCase& k = GetParam();
  ModelState st;
  solve_example(st, k.example);
  const MinSurfacePoint p = findMinSurfaceTemperature(st);
  ASSERT_TRUE(p.found);
  const std::string value = format_pattern(p.temperature, "#0.00");

  RecordingCanvas c(k.box.x + k.box.w + 80, k.box.y + k.box.h + 60, false);
  drawContours(c, st, k.box, k.step, 0.0, 20.0, k.label_skip, 1);

  // The value, written once, inside a framed box.
  const std::vector<TextRec> written = c.texts_equal(value);
  ASSERT_EQ(written.size(), 1u) << value;
  ASSERT_FALSE(c.rects.empty());
  const RectRec& r = c.rects.back();
  const QRect box(QPoint(r.x1, r.y1), QPoint(r.x2 - 1, r.y2 - 1));
  EXPECT_EQ(r.pen, kBlack);
  EXPECT_EQ(r.brush, kWhite);
  EXPECT_TRUE(box.contains(text_rect(c, written[0]))) << "the value lies inside its box";
  const QRect area(k.box.x, k.box.y, k.box.w, k.box.h);
  EXPECT_TRUE(area.contains(box)) << "the box stays inside the figure";

  // Beside the marker, not over it.
  const std::vector<TextRec> markers = c.texts_equal(st.checked.wall_type < 0 ? "▼" : "▲");
  ASSERT_FALSE(markers.empty());
  const QRect marker = text_rect(c, markers.back());
  EXPECT_FALSE(marker.intersects(box));
  EXPECT_LE(std::max({box.left() - marker.right(), marker.left() - box.right(), box.top() - marker.bottom(),
                      marker.top() - box.bottom()}),
            4)
      << "next to the marker";

  // No level label meets the box.
  // (Labels are the levels with one decimal; the value has two.)
  const std::regex label("-?[0-9]+\\.[0-9]");
  int labels = 0;
  for (const TextRec& t : c.texts) {
    if (!std::regex_match(t.text, label)) continue;
    ++labels;
    EXPECT_FALSE(text_rect(c, t).intersects(box)) << t.text << " at " << t.x << "," << t.y;
  }
  EXPECT_GT(labels, 0) << "the series writes labels";

  // Written last: inside the box only its white ground, its black frame and
  // the value's black text show (no red of lines or labels).
  const QImage& img = c.image();
  int red = 0, other = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const Rgb px = static_cast<Rgb>(img.pixel(x, y) & 0xFFFFFFu);
      const bool frame = x == box.left() || x == box.right() || y == box.top() || y == box.bottom();
      if (frame) {
        other += px != kBlack;
      } else if (px == kRed) {
        ++red;
      }
    }
  EXPECT_EQ(red, 0);
  EXPECT_EQ(other, 0) << "the frame is whole";
}

INSTANTIATE_TEST_SUITE_P(Series, ColdestValue,
                         ::testing::Values(SeriesCase{"TJunctionPage", "t_junction.qz1", {10, 10, 500, 400}, 2.0, 1},
                                           SeriesCase{
                                               "TJunctionEveryLabel", "t_junction.qz1", {10, 10, 500, 400}, 1.0, 0},
                                           SeriesCase{"TJunctionDense", "t_junction.qz1", {5, 5, 300, 240}, 0.5, 0},
                                           SeriesCase{"Corner", "corner.qz1", {10, 10, 500, 400}, 1.0, 0},
                                           SeriesCase{"PlainWall", "plain_wall.qz1", {10, 10, 500, 400}, 1.0, 0}),
                         [](const auto& i) { return std::string(i.param.name); });

// The four places beside the marker in turn: right, left, below, above; the
// first that lies inside the area wins, and the value is moved into the area
// when none does.
TEST(ColdestValuePlace, FirstSideInsideTheAreaWins) {
  ModelState st;
  solve_example(st, "t_junction.qz1");
  RecordingCanvas c(700, 600, false);
  const Box box{10, 10, 500, 400};
  const ContourField f(st, box);
  const ColdestMark open = coldestMark(c, f, QRect(-1000, -1000, 3000, 3000));
  ASSERT_TRUE(open.found);
  const QRect m = open.marker_rect;
  const QRect v = open.value_box;
  EXPECT_GT(v.left(), m.right()) << "right of the marker when there is room";

  struct Cut {
    const char* name;
    QRect area;
    const char* side;
  };
  const int far = 1000;
  // A strip about as wide as the value box, centred on the marker: no room
  // on either side of it.
  const int x0 = m.center().x() - v.width() / 2 - 2;
  const int x1 = m.center().x() + v.width() / 2 + 2;
  const Cut cuts[] = {
      {"NoRoomRight", QRect(QPoint(-far, -far), QPoint(m.right() + 1, far)), "left"},
      {"NoRoomLeftOrRight", QRect(QPoint(x0, -far), QPoint(x1, far)), "below"},
      {"NoRoomBelowEither", QRect(QPoint(x0, -far), QPoint(x1, m.bottom())), "above"},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.name);
    const ColdestMark got = coldestMark(c, f, cut.area);
    const QRect& b = got.value_box;
    EXPECT_EQ(got.marker_rect, m);
    EXPECT_EQ(b.size(), v.size());
    const std::string side = b.left() > m.right()   ? "right"
                             : b.right() < m.left() ? "left"
                             : b.top() > m.bottom() ? "below"
                             : b.bottom() < m.top() ? "above"
                                                    : "over";
    EXPECT_EQ(side, cut.side);
    if (cut.area.width() >= b.width()) {
      EXPECT_TRUE(cut.area.contains(b));
    }
  }

  // No room beside the marker at all: moved into the area.
  const QRect tight(m.topLeft() - QPoint(2, 2), v.size() + QSize(4, 4));
  const ColdestMark inside = coldestMark(c, f, tight);
  EXPECT_TRUE(tight.contains(inside.value_box));
}

}  // namespace
}  // namespace qz1::ui::test
