// The colour maps of the results: the temperature map's exact gradient, the
// symmetry of a symmetric model's maps, the flux map and its flow legend, the
// colour bar with the dew point, the probe readout, and the page's views.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "indicators/heat_field.h"
#include "render/canvas.h"
#include "render/colour_map.h"
#include "render/model_figure.h"
#include "render/results_page.h"
#include "support/fixtures.h"

namespace qz1::ui {
namespace {

using qz1::test::build_layered_wall;
using qz1::test::build_model;
using qz1::test::set_test_materials;

// A model carried through check, average transmittance and calculation.
struct Solved {
  Solved() { set_test_materials(st); }
  void calculate(const char* pitch) {
    qz1::test::check_and_calculate(st, form, pitch);
    ASSERT_TRUE(st.solution.converged);
  }
  ModelState st;
  MainFormState form;
};

// Concrete, insulation, board and brick from the indoor side (bottom, 20 deg
// C) to the outdoor side (top, 0 deg C).
const std::vector<double> kThickness = {0.15, 0.05, 0.012, 0.1};
const std::vector<char> kLayers = {'1', '8', '5', '2'};

double wall_u() {
  return qz1::test::layered_wall_u(kThickness, kLayers);
}

// The 1-D temperature at height y above the indoor face.
double wall_t(double y) {
  return qz1::test::layered_wall_temperature(kThickness, kLayers, 20.0, 0.0, y);
}

int channel_gap(QRgb a, Rgb b) {
  return std::max({std::abs(qRed(a) - static_cast<int>((b >> 16) & 0xFF)),
                   std::abs(qGreen(a) - static_cast<int>((b >> 8) & 0xFF)),
                   std::abs(qBlue(a) - static_cast<int>(b & 0xFF))});
}

TEST(ColourScale, EndsAndMiddlesAreTheScalesAnchors) {
  struct Case {
    const char* name;
    ColourScale scale;
    double u;
    Rgb expected;
  };
  const Case cases[] = {
      {"viridis cold end", ColourScale::Viridis, 0.0, 0x440154},
      {"viridis warm end", ColourScale::Viridis, 1.0, 0xFDE725},
      {"viridis middle", ColourScale::Viridis, 0.5, 0x21918C},
      {"viridis below the range", ColourScale::Viridis, -3.0, 0x440154},
      {"blue-red cold end", ColourScale::BlueRed, 0.0, 0x3B4CC0},
      {"blue-red middle is grey", ColourScale::BlueRed, 0.5, 0xDDDDDD},
      {"blue-red warm end", ColourScale::BlueRed, 1.0, 0xB40426},
      {"blue-red above the range", ColourScale::BlueRed, 7.0, 0xB40426},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rgb got = scale_colour(c.scale, c.u);
    EXPECT_LE(channel_gap(qRgb((c.expected >> 16) & 0xFF, (c.expected >> 8) & 0xFF, c.expected & 0xFF), got), 1)
        << std::hex << got;
  }
}

TEST(ColourScale, ViridisGrowsLighterAlongTheScale) {
  // Perceptual order: the luminance never falls from cold to warm.
  double last = -1;
  for (int i = 0; i <= 100; ++i) {
    const Rgb c = scale_colour(ColourScale::Viridis, i / 100.0);
    const double y = 0.2126 * ((c >> 16) & 0xFF) + 0.7152 * ((c >> 8) & 0xFF) + 0.0722 * (c & 0xFF);
    EXPECT_GE(y, last - 0.5) << "at " << i;
    last = y;
  }
}

TEST(MapScaleTicks, RoundValuesWithinTheRange) {
  const MapScale lin{-5, 20, false};
  EXPECT_EQ(lin.ticks(), (std::vector<double>{-5, 0, 5, 10, 15, 20}));
  const MapScale lg{0.5, 40, true};
  EXPECT_EQ(lg.ticks(), (std::vector<double>{0.5, 1, 2, 5, 10, 20}));
  EXPECT_DOUBLE_EQ(lg.position(40), 1.0);
  EXPECT_DOUBLE_EQ(lg.position(0.5), 0.0);
  EXPECT_NEAR(lg.position(std::sqrt(0.5 * 40)), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(lg.position(0.0), 0.0);
}

// Every pixel of a plain wall's map has the colour of the exact 1-D
// temperature at its centre: the gradient is linear across each layer.
TEST(TemperatureMap, PlainWallHasTheExactLinearGradientOfEachLayer) {
  Solved m;
  build_layered_wall(m.st, m.form, kThickness, kLayers, 2, 0.15);
  m.calculate("0.3");
  const HeatField f = compute_heat_field(m.st);
  const Box box{0, 0, 300, 600};
  const FigurePlacement pl = figurePlacement(m.st, box);
  ASSERT_TRUE(pl.valid());
  const QRect target(pl.x0, pl.y0, static_cast<int>(pl.W * pl.s), static_cast<int>(pl.H * pl.s));
  const MapScale ms = temperature_scale(m.st, f);
  EXPECT_DOUBLE_EQ(ms.low, 0.0);
  EXPECT_DOUBLE_EQ(ms.high, 20.0);
  const QImage image = render_field_image(f, pl, target, target.width(), target.height(), ResultsView::Colour,
                                          ColourScale::Viridis, ms, false);
  int checked = 0;
  for (int j = 0; j < image.height(); ++j)
    for (int i : {0, image.width() / 3, image.width() - 1}) {
      const ModelPoint p = model_point_at(pl, target.left() + i + 0.5, target.top() + j + 0.5);
      const Rgb expected = scale_colour(ColourScale::Viridis, wall_t(p.y - f.y[0]) / 20.0);
      ASSERT_LE(channel_gap(image.pixel(i, j), expected), 1) << "pixel " << i << "," << j << " y " << p.y;
      ++checked;
    }
  EXPECT_EQ(checked, 3 * image.height());
}

// A model and its mirror image: a concrete pillar through the middle of the
// insulation.
void build_symmetric(Solved& m) {
  build_model(m.st, m.form, {0.45, 0.1, 0.45}, {0.1, 0.08, 0.12}, {"ZXXXZ", "Z111Z", "Z818Z", "Z111Z", "ZVVVZ"});
  m.calculate("1.0");
}

TEST(FieldMaps, SymmetricModelGivesSymmetricPictures) {
  Solved m;
  build_symmetric(m);
  const HeatField f = compute_heat_field(m.st);
  const Box box{0, 0, 500, 500};
  const FigurePlacement pl = figurePlacement(m.st, box);
  ASSERT_EQ(static_cast<int>(std::lround(pl.W * pl.s)), 500);
  const QRect target(pl.x0, pl.y0, 500, static_cast<int>(pl.H * pl.s));
  for (ResultsView view : {ResultsView::Colour, ResultsView::Flux}) {
    SCOPED_TRACE(view == ResultsView::Colour ? "temperature" : "flux");
    const MapScale ms = view == ResultsView::Colour ? temperature_scale(m.st, f) : flux_scale(f);
    const QImage image =
        render_field_image(f, pl, target, target.width(), target.height(), view, ColourScale::BlueRed, ms, false);
    int worst = 0, painted = 0;
    for (int j = 0; j < image.height(); ++j)
      for (int i = 0; i < image.width() / 2; ++i) {
        const QRgb a = image.pixel(i, j), b = image.pixel(image.width() - 1 - i, j);
        ASSERT_EQ(qAlpha(a), qAlpha(b)) << i << "," << j;
        if (qAlpha(a) == 0) continue;
        ++painted;
        worst = std::max(worst, channel_gap(a, b & 0xFFFFFF));
      }
    EXPECT_LE(worst, 1);
    EXPECT_GT(painted, image.width() * image.height() / 3);
  }
}

TEST(FluxMap, PlainWallIsOneColourAndItsLegendCarriesTheFlow) {
  Solved m;
  build_layered_wall(m.st, m.form, kThickness, kLayers, 2, 0.5);
  m.calculate("1.0");
  const HeatField f = compute_heat_field(m.st);
  const double flow = wall_u() * 20.0 * 1.0;  // U·ΔT·L, L = 1 m
  const std::vector<std::string> legend = flow_legend_lines(f);
  ASSERT_EQ(legend.size(), 2u);
  char in[64], out[64];
  std::snprintf(in, sizeof in, "室内側(V)：流入 %.3f W/m", flow);
  std::snprintf(out, sizeof out, "外気側(X)：流出 %.3f W/m", -flow);
  EXPECT_EQ(legend[0], in);
  EXPECT_EQ(legend[1], out);
  // |q| is the same in every cell, so every pixel takes the top of the scale.
  const FigurePlacement pl = figurePlacement(m.st, Box{0, 0, 200, 200});
  const QRect target(pl.x0, pl.y0, static_cast<int>(pl.W * pl.s), static_cast<int>(pl.H * pl.s));
  const QImage image = render_field_image(f, pl, target, target.width(), target.height(), ResultsView::Flux,
                                          ColourScale::Viridis, flux_scale(f), false);
  const Rgb top = scale_colour(ColourScale::Viridis, 1.0);
  for (int j = 0; j < image.height(); ++j)
    for (int i = 0; i < image.width(); ++i)
      ASSERT_LE(channel_gap(image.pixel(i, j), top), 2)
          << i << "," << j << " " << std::hex << image.pixel(i, j) << " " << top;
}

TEST(ProbeText, ReadsTheFieldOrSaysTheresNone) {
  Solved m;
  build_layered_wall(m.st, m.form, kThickness, kLayers, 2, 0.5);
  m.calculate("1.0");
  const HeatField f = compute_heat_field(m.st);
  const double y = f.y[0] + 0.1;
  char expected[96];
  std::snprintf(expected, sizeof expected, "P1 %.2f℃、|q| %.2f W/㎡", wall_t(0.1), wall_u() * 20.0);
  EXPECT_EQ(probe_text(f, ProbeMark{0.5, y, "P1"}, true), expected);
  EXPECT_EQ(probe_text(f, ProbeMark{0.5, -1.0, "P2"}, true), "P2 —");
}

// The page as the window shows it, in each view.
QImage page(const ModelState& st, ResultsSettings s, const ResultsChanges& changes = {}) {
  QImage image(1000, 750, QImage::Format_RGB32);
  image.fill(Qt::white);
  Canvas c(image);
  drawResultsPage(c, st, s, PageForm::Screen, image.width(), image.height(), changes);
  return image;
}

// Where page() puts a temperature map (no flow legend) and its colour bar.
MapLayout page_map_layout() {
  QImage image(1000, 750, QImage::Format_RGB32);
  Canvas c(image);
  const int th = c.text_height("図");
  return field_map_layout(results_page_layout(PageForm::Screen, 1000, 750, th).contours, th, 0);
}

TEST(ResultsPageViews, MapsReplaceTheContourDrawingAndLeaveTheRestAsItIs) {
  Solved m;
  build_symmetric(m);
  ResultsSettings s;
  s.tem_low = 0;
  s.tem_high = 20;
  const QImage contours = page(m.st, s);
  s.view = ResultsView::Colour;
  const QImage colour = page(m.st, s);
  s.view = ResultsView::Flux;
  const QImage flux = page(m.st, s);
  EXPECT_NE(contours, colour);
  EXPECT_NE(colour, flux);
  // The upper half (model figure, legend) is the same in every view.
  const QRect upper(0, 0, 1000, 750 / 2);
  EXPECT_EQ(contours.copy(upper), colour.copy(upper));
  EXPECT_EQ(contours.copy(upper), flux.copy(upper));
  // A field the caller keeps gives the same page as one computed for it.
  const HeatField f = compute_heat_field(m.st);
  s.field = &f;
  EXPECT_EQ(page(m.st, s), flux);
}

TEST(ResultsPageViews, MapsOfResultsThatNoLongerMatchTheirModelAreGreyed) {
  Solved m;
  build_symmetric(m);
  ResultsSettings s;
  s.view = ResultsView::Colour;
  s.isotherms_on_map = false;
  const QImage fresh = page(m.st, s);
  ResultsChanges changes;
  changes.temperatures = true;
  const QImage stale = page(m.st, s, changes);
  // Every pixel of the map's middle row (well inside the wall) is the fresh
  // colour faded.
  const MapLayout l = page_map_layout();
  const FigurePlacement pl = figurePlacement(m.st, l.map);
  const int y = pl.y0 + static_cast<int>(pl.H * pl.s * 0.3);
  int checked = 0;
  for (int x = pl.x0 + 5; x < pl.x0 + static_cast<int>(pl.W * pl.s) - 5; ++x) {
    const Rgb f = fresh.pixel(x, y) & 0xFFFFFF;
    if (f == kBlack || f == kWhite) continue;  // outlines
    EXPECT_EQ(stale.pixel(x, y) & 0xFFFFFF, Canvas::fade(f)) << x;
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(ResultsPageViews, ProbePointsOutsideTheModelAreLeftOut) {
  Solved m;
  build_symmetric(m);
  ResultsSettings s;
  s.view = ResultsView::Colour;
  const QImage plain = page(m.st, s);
  s.probes = {{5.0, 0.1, "P1"}, {0.5, -1.0, "P2"}};
  EXPECT_EQ(page(m.st, s), plain);
  s.probes.push_back({0.5, 0.15, "P3"});
  EXPECT_NE(page(m.st, s), plain);
}

TEST(ResultsPageViews, DewPointIsMarkedOnTheTemperatureScale) {
  Solved m;
  build_symmetric(m);
  ResultsSettings s;
  s.view = ResultsView::Colour;
  s.isotherms_on_map = false;
  const QImage without = page(m.st, s);
  s.dew_point = 12.0;
  const QImage with = page(m.st, s);
  ASSERT_NE(without, with);
  // The mark's colour stands on the bar at 12/20 of its height from the bottom.
  const MapLayout l = page_map_layout();
  const int y = l.bar.y + static_cast<int>(std::lround((1.0 - 12.0 / 20.0) * (l.bar.h - 1)));
  EXPECT_EQ(with.pixel(l.bar.x + l.bar.w / 2, y) & 0xFFFFFF, 0x0050FFu);
  EXPECT_NE(without.pixel(l.bar.x + l.bar.w / 2, y) & 0xFFFFFF, 0x0050FFu);
  // The bar runs from the warm colour at its top to the cold one at its foot.
  EXPECT_LE(channel_gap(without.pixel(l.bar.x + 1, l.bar.y), scale_colour(ColourScale::Viridis, 1.0)), 1);
  EXPECT_LE(channel_gap(without.pixel(l.bar.x + 1, l.bar.y + l.bar.h - 1), scale_colour(ColourScale::Viridis, 0.0)), 1)
      << std::hex << without.pixel(l.bar.x + 1, l.bar.y + l.bar.h - 1) << " "
      << without.pixel(l.bar.x + 1, l.bar.y + l.bar.h - 2) << " " << without.pixel(l.bar.x + 1, l.bar.y + l.bar.h);
}

}  // namespace
}  // namespace qz1::ui
