// qz1_results_bench: painting the composed results page into an image for
// generated results of about 10^5 and 10^6 mesh nodes.
//
// The wall of bench_models (concrete, insulation crossed by steel studs,
// board) gets its calculation mesh as the calculation builds it, and a smooth
// temperature field instead of a solve: 20 °C on the indoor face falling to
// 0 °C outdoors, with a dip along every stud, so that every level has long
// wavy lines across the whole wall. The page is painted at the window's
// default size with the default contour settings (10 levels, 1 to 19 °C).
//
// Painting is expected to grow about linearly with the mesh: each contour
// line is followed once per scan, so the 10^6 page should take at most about
// 15 times the 10^5 page. The summary line "ratio" reports it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "bench_models.h"
#include "model/matrix_qz1.h"
#include "render/canvas.h"
#include "render/colour_map.h"
#include "render/contours.h"
#include "render/results_page.h"
#include "solver/mesh.h"

namespace {

using qz1::ModelState;

// The calculation mesh of the model, its node numbers and a smooth field.
void synthetic_results(ModelState& st) {
  qz1::MeshPlan plan = qz1::plan_mesh(st, {});
  if (plan.overflow()) throw std::runtime_error("the generated model cannot be subdivided");
  qz1::install_mesh(st, plan);
  qz1::Array2D<float> rm;
  qz1::alloc_float_2D(st.mesh.cnx, st.mesh.cny, rm, "rm");
  qz1::fill_calculation_cells(st, rm);
  qz1::Array2D<int32_t> mf;
  qz1::alloc_int_2D(st.mesh.cnx, st.mesh.cny, mf, "mf");
  qz1::alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  qz1::number_nodes(st, mf);
  qz1::de_alloc_int_2D(mf, st.mesh.cnx, "mf");
  // The conductivities the heat-flux field reads, as a calculation keeps them.
  st.mesh.cell_conductivity.assign(rm.data(),
                                   rm.data() + static_cast<size_t>(st.mesh.cnx) * static_cast<size_t>(st.mesh.cny));
  qz1::de_alloc_float_2D(rm, st.mesh.cnx, "rm");

  float W = 0, H = 0;
  for (int i = 0; i < st.mesh.cnx; ++i) W += st.mesh.xxl[i];
  for (int j = 0; j < st.mesh.cny; ++j) H += st.mesh.yyl[j];
  qz1::alloc_float_1D(st.mesh.nnode, st.solution.tem, "tem");
  float x = 0;
  for (int i = 0; i < st.mesh.cnx; ++i) {
    x += st.mesh.xxl[i];
    float y = 0;
    for (int j = 0; j < st.mesh.cny; ++j) {
      y += st.mesh.yyl[j];
      const int n = st.mesh.ml[i][j];
      if (n < 0) continue;
      // 20 °C indoors (bottom) to 0 °C outdoors, bent down along the studs
      // (0.1 m apart) in the middle of the wall.
      const float u = y / H;
      const float bend = 2.5f * std::sin(3.14159265f * u) * std::cos(2 * 3.14159265f * x / 0.1f);
      st.solution.tem[n] = 20.0f * (1.0f - u) + bend;
    }
  }
  st.calc_alloc = true;
  st.solution.converged = true;
  st.checked.wall_type = 1;
}

struct Case {
  std::unique_ptr<ModelState> st;
};

// Models are built once per size and kept for all runs.
ModelState& results_for(int inner) {
  static std::map<int, Case> cache;
  Case& c = cache[inner];
  if (!c.st) {
    c.st = qz1::bench::make_wall_model(inner);
    synthetic_results(*c.st);
  }
  return *c.st;
}

void BM_ResultsPagePaint(benchmark::State& state) {
  ModelState& st = results_for(static_cast<int>(state.range(0)));
  QImage image(1200, 900, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    qz1::ui::Canvas c(image);
    qz1::ui::ResultsSettings settings;
    qz1::ui::drawResultsPage(c, st, settings, qz1::ui::PageForm::Screen, image.width(), image.height());
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["nodes"] = st.mesh.nnode;
  state.counters["mesh"] = static_cast<double>(st.mesh.cnx) * st.mesh.cny;
}

// inner 158: (2·158 + 1)² ≈ 1.0·10^5 nodes; inner 497: ≈ 9.9·10^5 nodes.
BENCHMARK(BM_ResultsPagePaint)->Arg(158)->Arg(497)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The lower drawing of the page alone, in its box on the 1200 × 900 page:
// today's contour lines (10 levels, 1 to 19 °C) against the colour maps with
// their defaults (the temperature map with its isotherms, the flux map with
// its arrows), each map computing the field of the results as the page does.
qz1::ui::Box lower_box(qz1::ui::Canvas& c) {
  const int th = c.text_height("図");
  return qz1::ui::results_page_layout(qz1::ui::PageForm::Screen, 1200, 900, th).contours;
}

void BM_LowerDrawing(benchmark::State& state) {
  ModelState& st = results_for(static_cast<int>(state.range(0)));
  const auto view = static_cast<qz1::ui::ResultsView>(state.range(1));
  QImage image(1200, 900, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    qz1::ui::Canvas c(image);
    const int th = c.text_height("図");
    const qz1::ui::Box box = lower_box(c);
    qz1::ui::ResultsSettings s;
    s.view = view;
    if (view == qz1::ui::ResultsView::Contours)
      qz1::ui::drawContours(c, st, box, s.contour_step, s.tem_low, s.tem_high, s.label_skip, s.contour_pen_width);
    else
      qz1::ui::drawFieldMap(c, st, s, box, th);
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["nodes"] = st.mesh.nnode;
}

// Views: 0 contours, 1 temperature map, 2 heat-flux map.
BENCHMARK(BM_LowerDrawing)
    ->ArgsProduct({{158, 497}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

// Console output as usual, and the CPU time per run kept for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        seconds[r.run_name.args] = r.cpu_accumulated_time / static_cast<double>(r.iterations);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  auto small = reporter.seconds.find("158");
  auto large = reporter.seconds.find("497");
  if (small != reporter.seconds.end() && large != reporter.seconds.end() && small->second > 0) {
    const double ratio = large->second / small->second;
    std::printf("ratio 10^6 / 10^5 page paint: %.1f (target at most 15) %s\n", ratio, ratio <= 15 ? "ok" : "MISSED");
  }
  // The maps against the contour lines on the 10^6-node mesh.
  auto contours = reporter.seconds.find("497/0");
  for (const char* view : {"497/1", "497/2"}) {
    auto map = reporter.seconds.find(view);
    if (contours == reporter.seconds.end() || map == reporter.seconds.end() || contours->second <= 0) continue;
    const double ratio = map->second / contours->second;
    std::printf("ratio %s map / contour lines at 10^6 nodes: %.2f (target under 2) %s\n",
                view[4] == '1' ? "temperature" : "heat-flux", ratio, ratio < 2 ? "ok" : "MISSED");
  }
  return 0;
}
