/*
 * Builds the walls that the benchmarks run on and turns them into linear systems. A layout of cell
 * sizes and material symbols is written as text into the main form, as if typed in, and then goes
 * through the program's own construction, check and transmittance steps; a model file takes the
 * same last two. Static lists name the cases by family, size and refinement, and a case builds its
 * model on demand. For solvers measured alone, assemble_bench_system meshes such a model and
 * returns the assembled equations, and capped_progress ends solves that take too long.
 */
#include "bench_models.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "indicators/average_transmittance.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "model/workflow.h"
#include "text/format.h"

namespace qz1::bench {

namespace {

// Conductivities of the solids, resistances of the air layers and surfaces.
float material_value(int k) {
  if (k == 1) return 1.6f;    // concrete
  if (k == 2) return 0.04f;   // insulation
  if (k == 3) return 0.17f;   // board
  if (k == 4) return 50.0f;   // steel
  if (k == 5) return 160.0f;  // aluminium
  if (k == kSymR || k == kSymT) return 0.09f;
  if (k == kSymS || k == kSymU) return 0.18f;
  if (k == kSymV || k == kSymW) return 0.11f;
  if (k == kSymX || k == kSymY) return 0.04f;
  if (k == 0 || k == kSymZ) return 0.0f;  // Z: adiabatic cut edge
  // The remaining symbols get 1 so that set_materials can fill every row of the table.
  return 1.0f;
}

void set_materials(ModelState& st) {
  for (int k = 0; k < kSymbolCount; ++k) {
    MaterialRowText& r = st.mat_rows[static_cast<size_t>(k)];
    r.symbol = std::string(1, standard_symbol(k));
    r.name = "material_" + r.symbol;
    r.value = format_pattern(material_value(k), "###0.0#####");
  }
}

// Cells covering `length`, 0.1 mm (h0) at the ends named and growing by `g`
// up to `hmax` towards the middle, where the rest is cut into equal cells no
// larger than the next step of the growth (a rest smaller than the last
// step is joined to the last cells of the ramps).
std::vector<double> graded_cells(double length, bool at_start, bool at_end, double h0 = 1e-4, double g = 2.0,
                                 double hmax = 0.08) {
  // Number of ramps, 0 to 2; both have the same steps, so sums over a ramp count ends times.
  const int ends = (at_start ? 1 : 0) + (at_end ? 1 : 0);
  std::vector<double> ramp;
  double sum = 0.0;
  for (double h = h0; ends > 0; h *= g) {
    const double hh = std::min(h, hmax);
    // The next step must fit into all ramps at once. For 1 mm with both ends, steps of 0.1 and 0.2
    // mm use 0.6 mm; adding 0.4 mm would need 1.4 mm, so the ramp stops there. The gap of 0.4 mm
    // becomes one cell: 0.1, 0.2, 0.4, 0.2, 0.1 mm.
    if (ends * (sum + hh) > length) break;
    ramp.push_back(hh);
    sum += hh;
  }
  double gap = length - ends * sum;
  // A rest smaller than the last step joins the last cells of the ramps.
  while (!ramp.empty() && gap > 1e-12 && gap < ramp.back()) {
    // For 0.7 mm with both ends, the ramps 0.1, 0.2 leave a gap of 0.1 mm, less than the last
    // step. Dropping 0.2 from each side makes the gap 0.5 mm, which is then cut into three cells
    // of about 0.167 mm.
    gap += ends * ramp.back();
    sum -= ramp.back();
    ramp.pop_back();
  }
  // Without a ramp the step is the whole length, which gives a single cell.
  const double step = ramp.empty() ? length : std::min(hmax, ramp.back() * g);
  std::vector<double> middle;
  if (gap > 1e-12) {
    // The small subtraction absorbs rounding: a quotient of 2.0000000001 gives 2 cells, not 3.
    const int m = std::max(1, static_cast<int>(std::ceil(gap / step - 1e-9)));
    middle.assign(static_cast<size_t>(m), gap / m);
  }
  std::vector<double> out;
  if (at_start) out.insert(out.end(), ramp.begin(), ramp.end());
  out.insert(out.end(), middle.begin(), middle.end());
  // The end ramp is the start ramp reversed, so the smallest cell lies at the boundary.
  if (at_end) out.insert(out.end(), ramp.rbegin(), ramp.rend());
  return out;
}

void append(std::vector<double>& v, const std::vector<double>& w) {
  v.insert(v.end(), w.begin(), w.end());
}

}  // namespace

// Row 0 of the layout is the bottom one, for both heights and symbol(i, j). Throws if a direction
// has no cells or more than kMaxInnerCount.
std::unique_ptr<ModelState> make_model(const WallLayout& layout, int refine) {
  const int nx = static_cast<int>(layout.widths.size());
  const int ny = static_cast<int>(layout.heights.size());
  if (nx < 1 || ny < 1 || nx > kMaxInnerCount || ny > kMaxInnerCount)
    throw std::invalid_argument("inner count out of range");
  auto st = std::make_unique<ModelState>();
  MainFormState form;
  set_materials(*st);
  form.Edit1 = std::to_string(nx);
  form.Edit2 = std::to_string(ny);
  grid_construction(*st, form, nx, ny);
  double width = 0.0;
  for (int i = 0; i < nx; ++i) {
    // The size grids hold ten values per row, with row and column 0 left out: i = 23 goes to
    // column 4, row 3. Nine significant digits are enough to restore any float exactly.
    form.StringGrid1.cell(i % 10 + 1, i / 10 + 1) = strprintf("%.9g", layout.widths[static_cast<size_t>(i)]);
    width += layout.widths[static_cast<size_t>(i)];
  }
  // Grid rows are top-down: grid row g is bottom-up row ny + 1 - g, and the
  // heights are listed in the grid's order.
  double height = 0.0;
  for (int g = 0; g < ny; ++g) {
    form.StringGrid2.cell(g % 10 + 1, g / 10 + 1) = strprintf("%.9g", layout.heights[static_cast<size_t>(ny - 1 - g)]);
    height += layout.heights[static_cast<size_t>(g)];
  }
  const int cols = nx + 2, rows = ny + 2;
  for (int g = 0; g < rows; ++g) {
    for (int c = 0; c < cols; ++c) {
      // The side columns are tested first, so the four corners become Z as well. For inner cells,
      // g = 1 maps to j = ny - 1, the top layer, and g = ny to j = 0.
      char s;
      if (c == 0 || c == cols - 1)
        s = 'Z';
      else if (g == 0)
        s = 'X';
      else if (g == rows - 1)
        s = 'V';
      else
        s = layout.symbol(c - 1, ny - g);
      form.StringGrid3.cell(c + 1, g + 1) = std::string(1, s);
    }
  }
  model_check(*st, form);
  form.Edit3 = strprintf("%g", std::max(width, height) + 0.01);  // a little longer than the model
  form.Edit4 = "1";
  form.Edit5 = "1";
  average_transmittance_step(*st, form);
  // A temperature difference of 1 makes errors in the solution readable as fractions of the whole
  // difference.
  st->input.t_in = st->input.t_in2 = 1.0f;
  st->input.t_out = st->input.t_out2 = 0.0f;
  st->refine = refine;
  return st;
}

std::unique_ptr<ModelState> load_model_file(const std::string& path) {
  auto st = std::make_unique<ModelState>();
  MainFormState form;
  open_model_file(*st, form, path);
  model_check(*st, form);
  average_transmittance_step(*st, form);
  return st;
}

std::unique_ptr<ModelState> make_wall_model(int inner, int refine) {
  constexpr double kCell = 0.002;  // model cell size [m]
  constexpr int kStudSpacing = 50;
  WallLayout w;
  w.widths.assign(static_cast<size_t>(inner), kCell);
  w.heights.assign(static_cast<size_t>(inner), kCell);
  // Integer division: 50 cells give concrete in rows 0 to 19, insulation in 20 to 34 and board in
  // 35 to 49.
  const int concrete_top = inner * 4 / 10;
  const int insulation_top = inner * 7 / 10;
  w.symbol = [=](int i, int j) {
    if (j < concrete_top) return '1';
    // A steel column one cell wide stands at i = 25, 75, 125 and so on, so walls of 25 cells or
    // fewer have none.
    if (j < insulation_top) return (i % kStudSpacing == kStudSpacing / 2) ? '4' : '2';
    return '3';
  };
  return make_model(w, refine);
}

std::unique_ptr<ModelState> make_graded_model(int refine) {
  WallLayout w;
  // Columns: cut edge, stud at 150 mm, stud at 450 mm, cut edge (600 mm).
  constexpr double kStud = 0.001;
  // Indices of the columns inside the studs, needed because graded columns have no regular spacing
  // from which a stud could be computed.
  std::vector<int> stud_col;
  append(w.widths, graded_cells(0.150 - kStud / 2, false, true));
  for (int k = 0; k < 2; ++k) {
    const size_t first = w.widths.size();
    append(w.widths, graded_cells(kStud, true, true));
    for (size_t i = first; i < w.widths.size(); ++i) stud_col.push_back(static_cast<int>(i));
    if (k == 0) append(w.widths, graded_cells(0.300 - kStud, true, true));
  }
  append(w.widths, graded_cells(0.150 - kStud / 2, true, false));
  // Rows: concrete, foil, insulation, board.
  std::vector<int> layer_of;
  auto layer = [&](const std::vector<double>& cells, int id) {
    append(w.heights, cells);
    layer_of.insert(layer_of.end(), cells.size(), id);
  };
  layer(graded_cells(0.150, true, true), 1);
  // The foil is 0.2 mm thick; its two cells have the size of the smallest cells of the ramps on
  // either side, so the grading has no jump there.
  layer({1e-4, 1e-4}, 5);
  layer(graded_cells(0.120, true, true), 2);
  layer(graded_cells(0.0125, true, true), 3);
  w.symbol = [layer_of, stud_col](int i, int j) {
    const int id = layer_of[static_cast<size_t>(j)];
    // Studs cross the insulation alone; in the other layers the same narrow columns carry the
    // material of the layer.
    if (id == 2 && std::find(stud_col.begin(), stud_col.end(), i) != stud_col.end()) return '4';
    return static_cast<char>('0' + id);
  };
  return make_model(w, refine);
}

std::unique_ptr<ModelState> ModelCase::build() const {
  return family == Family::Uniform ? make_wall_model(inner, refine) : make_graded_model(refine);
}

// Built once at the first call and not changed afterwards, so pointers to its elements remain
// valid.
const std::vector<ModelCase>& model_cases() {
  static const std::vector<ModelCase> cases = {
      {"uniform-50", Family::Uniform, 50, 1, 1e4},   {"uniform-158", Family::Uniform, 158, 1, 1e5},
      {"uniform-497", Family::Uniform, 497, 1, 1e6}, {"uniform-433r2", Family::Uniform, 433, 2, 3e6},
      {"graded-r1", Family::Graded, 0, 1, 1e4},      {"graded-r3", Family::Graded, 0, 3, 1e5},
      {"graded-r9", Family::Graded, 0, 9, 1e6},      {"graded-r16", Family::Graded, 0, 16, 3e6},
  };
  return cases;
}

const std::vector<ModelCase>& crossover_cases() {
  static const std::vector<ModelCase> cases = [] {
    std::vector<ModelCase> v;
    for (int inner : {5, 10, 15, 20, 30, 40, 50, 60, 80, 100, 120}) {
      // The exact count (2N + 1)², from 121 nodes for 5 cells to 58081 for 120, where
      // model_cases() gives rounded size classes.
      const double nodes = (2.0 * inner + 1) * (2.0 * inner + 1);
      v.push_back({"uniform-" + std::to_string(inner), Family::Uniform, inner, 1, nodes});
    }
    return v;
  }();
  return cases;
}

// Searches the main cases first: uniform-50 is in both lists with the same wall, and the entry
// with the nominal size 10^4 is returned. An unknown name gives null.
const ModelCase* find_case(const std::string& name) {
  for (const auto* list : {&model_cases(), &crossover_cases()})
    for (const ModelCase& s : *list)
      if (s.name == name) return &s;
  return nullptr;
}

// Grows with the square root of the node count: 500 iterations for 10^4 nodes, 5000 for 10^6.
int iteration_cap(int n) {
  return static_cast<int>(5.0 * std::sqrt(static_cast<double>(n)));
}

// The callback keeps a reference to count, so count must outlive it. The exception leaves the
// solver from inside its progress call, and count then still tells how far it came; with a cap of
// 500, the 500th call throws.
std::function<void(int)> capped_progress(int n, int& count) {
  count = 0;
  const int cap = iteration_cap(n);
  return [cap, &count](int) {
    if (++count >= cap) throw IterationCapReached{};
  };
}

BenchSystem assemble_bench_system(ModelState& st) {
  MeshPlan plan = plan_mesh(st, {});
  if (plan.overflow()) throw std::runtime_error("the generated model cannot be subdivided");
  install_mesh(st, plan);
  // The same 1 and 0 as the temperatures in make_model, set after install_mesh has put the mesh in
  // place.
  st.mesh.bnd_value[0] = 1.0f;
  st.mesh.bnd_value[1] = 1.0f;
  st.mesh.bnd_value[2] = 0.0f;
  st.mesh.bnd_value[3] = 0.0f;
  Array2D<float> rm;
  alloc_float_2D(st.mesh.cnx, st.mesh.cny, rm, "rm");
  fill_calculation_cells(st, rm);
  Array2D<int32_t> mf;
  BenchSystem out;
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, mf, "mf");
  alloc_float_2D(st.mesh.cnx, st.mesh.cny, out.sys.ft, "ft");
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  number_nodes(st, mf);
  // The number of unknowns is known once number_nodes has run, so the system can be allocated only
  // after it.
  out.n = st.mesh.nnode;
  alloc_node_system(out.n, out.sys);
  assemble_system(st, rm, mf, out.sys);
  de_alloc_int_2D(mf, st.mesh.cnx, "mf");
  de_alloc_float_2D(rm, st.mesh.cnx, "rm");
  // The work arrays end here, ft included, so the returned system comes without it; ml stays
  // allocated in st.mesh.
  de_alloc_float_2D(out.sys.ft, st.mesh.cnx, "ft");
  return out;
}

}  // namespace qz1::bench
