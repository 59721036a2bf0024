// The whole calculation on small grids made from the fuzzer's bytes: model
// check, average transmittance, calculation. Each step either succeeds or is
// refused with a message; after a calculation that converged, the heat
// balance closes, every node temperature lies between the air temperatures,
// the temperatures are those of a direct 64-bit solve of the same system and
// nothing is NaN.
//
// The heat flows that the calculation reports come from its 64-bit solution:
// their balance closes to 1e-4 of the gain with no allowance for rounding,
// and the gain and the loss are those of the direct 64-bit solve, summed
// independently, to 1e-5 of the flow, over temperature pairs from 0.001 K to
// 200 K apart anywhere in the accepted range and surface resistances down to
// 1e-6 m²K/W. The target also checks that every column of the conduction
// part sums to zero up to rounding.
//
// Models whose mesh has at most a few thousand nodes are calculated a second
// time with the mesh refined by 2, under the same invariants. A refined mesh
// is solved by the multigrid solver (hypre), the subdivision's own by the
// ICCG, so both solvers meet every input.
//
// The indicators that follow the calculation are checked too: ψ exists with
// finite values and non-negative lengths, and the method's ψ times the model
// type equals (K − KA)·pitch where that holds; the condensation check at the
// model's own indoor resistance repeats the calculation's coldest surface
// temperature exactly.
//
// The temperature and heat-flux field of every converged calculation is
// checked as well: finite temperatures and flux densities, surface flows that
// equal the heat balance class by class (when no cut edge takes up heat),
// and CSV and VTK files of the sizes the mesh gives.
//
// Environment, for replaying an input by hand: QZ1_FUZZ_DUMP prints the
// decoded model, QZ1_FUZZ_STATS the corrections and the verification figures.
//
// Byte layout (missing bytes read as 0):
//   0       N − 1 (mod 8), 1  M − 1 (mod 8)
//   2..     N widths, M heights: indices into kLengths
//   then    pitch (index into kPitch), representative section, model type,
//           temperature base and difference, border mode, fill mode, up to three material
//           overrides (row, value index)
//   rest    symbols: for the border ring one byte per cell; for the inner
//           cells one byte per row (layered fill) or per cell.
#include <Eigen/Sparse>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "indicators/average_transmittance.h"
#include "indicators/condensation.h"
#include "indicators/field_export.h"
#include "indicators/heat_field.h"
#include "indicators/psi.h"
#include "model/errors.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_state.h"
#include "model/symbols.h"
#include "model/temperature_limits.h"
#include "solver/calc_driver.h"
#include "solver/mesh.h"
#include "solver/verify.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/format.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  uint8_t next() { return i_ < n_ ? d_[i_++] : 0; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

// From a half-millimetre foil to a 12 m slab.
const double kLengths[] = {0.002, 0.01, 0.012, 0.03, 0.05, 0.1, 0.15, 0.2, 0.5, 1.0, 3.0, 0.0005, 12.0};
const char* const kPitch[] = {"1", "0.5", "2", "10", "0.3", "0", "-1", "100"};
// Values of the material table's rows: conductivities, and for the surface
// rows resistances down to 1e-6 m²K/W (a fixed surface temperature).
const char* const kMaterialValues[] = {"0",   "0.001", "0.02",     "1",       "50",     "1000",
                                       "0.5", "-1",    "0.000001", "0.00001", "0.0001", "0.13"};
// Temperatures: a base anywhere in the accepted range and a difference from
// 0 (refused) through 0.001 K (far below the float spacing of 100 °C) to
// 200 K, either way round.
const float kTemperatureBase[] = {20, 0, -10, 100, -100, 99.999f, 35, -5, 0.001f, 60, -99.5f, 12.34f};
const float kTemperatureDifference[] = {20, 0.001f, 0, 200, 0.01f, 30, 1, 0.1f, 5, 100, 0.5f, 25};

char symbol_of(uint8_t b) {
  return qz1::standard_symbol(1 + b % 35);
}

// Border cells are V..Z most of the time, anything else now and then.
char border_symbol(uint8_t b, bool strict) {
  if (strict || b % 16 != 0) return qz1::standard_symbol(qz1::kSymV + (b / 16) % 5);
  return symbol_of(b / 16);
}

}  // namespace

namespace {

struct Setup {
  int n = 0, m = 0;
  std::vector<double> widths, heights;
  std::vector<std::string> rows;
  const char* pitch = "1";
  std::string rep, type;
  float t_in = 20, t_out = 0;
  std::vector<std::pair<int, const char*>> overrides;
};

Setup decode(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Setup s;
  s.n = 1 + in.next() % 8;
  s.m = 1 + in.next() % 8;
  for (int i = 0; i < s.n; ++i) s.widths.push_back(kLengths[in.next() % std::size(kLengths)]);
  for (int j = 0; j < s.m; ++j) s.heights.push_back(kLengths[in.next() % std::size(kLengths)]);
  s.pitch = kPitch[in.next() % std::size(kPitch)];
  s.rep = std::to_string(in.next() % 6);
  s.type = std::to_string(in.next() % 4);
  {
    const uint8_t tb = in.next();
    const uint8_t td = in.next();
    const float base = kTemperatureBase[tb % std::size(kTemperatureBase)];
    const float diff = kTemperatureDifference[td % std::size(kTemperatureDifference)];
    // The other temperature within the accepted range: below a high base,
    // above a low one; the two swap sides now and then.
    float other = base - diff;
    if (other < qz1::kTemperatureMin) other = base + diff;
    if (other > qz1::kTemperatureMax) other = base;
    const bool swap = (td / std::size(kTemperatureDifference)) % 2 != 0;
    s.t_in = swap ? other : base;
    s.t_out = swap ? base : other;
  }
  const uint8_t border_mode = in.next();
  const bool layered = in.next() % 2 == 0;
  for (int k = 0; k < 3; ++k) {
    const uint8_t row = in.next();
    const uint8_t value = in.next();
    if (row % 4 == 0)
      s.overrides.emplace_back((row / 4) % qz1::kSymbolCount, kMaterialValues[value % std::size(kMaterialValues)]);
    // The surface rows V..Y with the smallest resistances more often.
    if (row % 4 == 1) s.overrides.emplace_back(qz1::kSymV + (row / 4) % 4, kMaterialValues[8 + value % 4]);
  }
  // Rows top first, border ring included.
  const bool strict = border_mode % 4 != 0;
  const int n = s.n, m = s.m;
  s.rows.assign(m + 2, std::string(n + 2, ' '));
  for (int i = 0; i < n + 2; ++i) s.rows[0][i] = border_symbol(in.next(), strict);
  for (int j = 1; j <= m; ++j) {
    s.rows[j][0] = border_symbol(in.next(), strict);
    s.rows[j][n + 1] = border_symbol(in.next(), strict);
    if (layered) {
      const char c = symbol_of(in.next());
      for (int i = 1; i <= n; ++i) s.rows[j][i] = c;
    } else {
      for (int i = 1; i <= n; ++i) s.rows[j][i] = symbol_of(in.next());
    }
  }
  for (int i = 0; i < n + 2; ++i) s.rows[m + 1][i] = border_symbol(in.next(), strict);
  return s;
}

// Model check and average transmittance; false when either refuses.
bool prepare(const Setup& s, qz1::ModelState& st, qz1::MainFormState& form) {
  st.cb.message = [](const std::string&) {};
  st.cb.now_text = [] { return std::string("00:00:00"); };
  qz1::test::set_test_materials(st);
  for (const auto& [row, value] : s.overrides) st.mat_rows[static_cast<size_t>(row)].value = value;
  st.input.t_in = st.input.t_in2 = s.t_in;
  st.input.t_out = st.input.t_out2 = s.t_out;
  qz1::test::build_model(st, form, s.widths, s.heights, s.rows);
  form.Edit3 = s.pitch;
  form.Edit4 = s.rep;
  form.Edit5 = s.type;
  try {
    qz1::model_check(st, form);
    qz1::average_transmittance_step(st, form);
  } catch (const qz1::UserError&) {
    return false;
  } catch (const qz1::ConversionError&) {
    return false;
  }
  return true;
}

struct Conservation {
  double worst = 0;     // largest |column sum| / diagonal of the conduction part
  double indoor = 0;    // Σ b: surface conductance of the indoor nodes
  double residual = 0;  // ‖b − A·θ‖ / ‖b‖ of the solution
  double error = 0;     // max |θ − θ_ref| against the 64-bit direct solution
  bool reference = false;
  int nnode = 0;
  // The flows of the direct solution, W/m: the sums of the surface flows
  // dt·(b − qs·θ_ref) that enter and that leave.
  double ref_gain = 0;
  double ref_loss = 0;
  double surface_conductance = 0;  // Σ qs
};

// θ_ref: the conserving system (surface conductance plus the couplings on the
// diagonal, formed in 64 bits) solved directly in 64 bits, independently of
// the calculation's iterative solver.
bool reference_solution(const qz1::NodeSystem& sys, int n, std::vector<double>& theta) {
  std::vector<Eigen::Triplet<double>> t;
  std::vector<double> diag(static_cast<size_t>(n), 0.0);
  Eigen::VectorXd b(n);
  for (int i = 0; i < n; ++i) {
    diag[static_cast<size_t>(i)] += sys.qs[i];
    b[i] = sys.b[i];
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double a = sys.au[k][i];
      t.emplace_back(i, j, a);
      t.emplace_back(j, i, a);
      diag[static_cast<size_t>(i)] -= a;
      diag[static_cast<size_t>(j)] -= a;
    }
  }
  for (int i = 0; i < n; ++i) t.emplace_back(i, i, diag[static_cast<size_t>(i)]);
  Eigen::SparseMatrix<double> a(n, n);
  a.setFromTriplets(t.begin(), t.end());
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(a);
  if (ldlt.info() != Eigen::Success) return false;
  Eigen::VectorXd x = ldlt.solve(b);
  if (ldlt.info() != Eigen::Success) return false;
  theta.assign(x.data(), x.data() + n);
  for (double v : theta)
    if (!std::isfinite(v)) return false;
  return true;
}

// Assembles the system of a prepared state (no solve) and measures the
// column sums of its conduction part against the dimensionless solution
// theta of the same model.
Conservation conservation(qz1::ModelState& st, const std::vector<double>& theta, double dt) {
  using namespace qz1;
  Conservation c;
  MeshPlan plan = plan_mesh(st, st.cb.message);
  if (plan.overflow()) return c;
  ModelAssembly assembly;
  assemble_model(st, plan, assembly);
  const NodeSystem& sys = assembly.sys;
  c.nnode = st.mesh.nnode;
  if (st.mesh.nnode != static_cast<int>(theta.size())) return c;
  std::vector<double> cs(st.mesh.nnode, 0.0);
  for (int i = 0; i < st.mesh.nnode; ++i) {
    cs[i] += static_cast<double>(sys.ad[i]) - sys.qs[i];
    c.indoor += sys.b[i];
    for (int k = 0; k < sys.nzu[i]; ++k) {
      cs[i] += sys.au[k][i];
      cs[sys.iu[k][i]] += sys.au[k][i];
    }
  }
  for (int i = 0; i < st.mesh.nnode; ++i) {
    if (sys.ad[i] > 0) c.worst = std::max(c.worst, std::fabs(cs[i]) / sys.ad[i]);
  }
  std::vector<double> r(st.mesh.nnode, 0.0);
  for (int i = 0; i < st.mesh.nnode; ++i) {
    r[i] += sys.b[i] - static_cast<double>(sys.ad[i]) * theta[i];
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      r[i] -= sys.au[k][i] * theta[j];
      r[j] -= sys.au[k][i] * theta[i];
    }
  }
  double rr = 0, bb = 0;
  for (int i = 0; i < st.mesh.nnode; ++i) {
    rr += r[i] * r[i];
    bb += static_cast<double>(sys.b[i]) * sys.b[i];
  }
  c.residual = bb > 0 ? std::sqrt(rr / bb) : 0;
  std::vector<double> ref;
  c.reference = reference_solution(sys, st.mesh.nnode, ref);
  if (c.reference) {
    for (int i = 0; i < st.mesh.nnode; ++i) {
      c.error = std::max(c.error, std::fabs(theta[i] - ref[static_cast<size_t>(i)]));
      const double q =
          dt * (static_cast<double>(sys.b[i]) - static_cast<double>(sys.qs[i]) * ref[static_cast<size_t>(i)]);
      (q >= 0.0 ? c.ref_gain : c.ref_loss) += q;
      c.surface_conductance += sys.qs[i];
    }
  }
  return c;
}

// The field of a converged calculation: finite everywhere it is defined,
// its surface flows, taken from the cells' surface coefficients, those of the
// heat balance, taken from the node system's surface conductances, and its
// files whole.
void check_field(const qz1::ModelState& st, double /*indoor_conductance*/) {
  const qz1::HeatField f = qz1::compute_heat_field(st);
  QZ1_FUZZ_CHECK(!f.empty(), "no field after a converged calculation of %d nodes", st.mesh.nnode);
  int nodes = 0;
  for (int k = 0; k < f.cols; ++k)
    for (int l = 0; l < f.rows; ++l) {
      const float t = f.temperature(k, l);
      if (!std::isnan(t)) {
        ++nodes;
        QZ1_FUZZ_CHECK(std::isfinite(t), "node %d,%d temperature %g", k, l, t);
      }
      if (f.has_flux(k, l)) QZ1_FUZZ_CHECK(std::isfinite(f.flux(k, l)), "cell %d,%d flux %g", k, l, f.flux(k, l));
    }
  QZ1_FUZZ_CHECK(nodes == st.mesh.nnode, "field nodes %d, calculation %d", nodes, st.mesh.nnode);
  QZ1_FUZZ_CHECK(std::isfinite(f.q_max), "largest flux %g", f.q_max);
  if (st.input.mat_table[qz1::kSymZ].value == 0.0f) {
    const double scale = std::max(std::fabs(st.indicators.balance64[4][0]), std::fabs(st.indicators.balance64[4][1]));
    for (int c = 0; c < 4; ++c) {
      const qz1::SurfaceFlow& sf = f.surface[static_cast<size_t>(c)];
      const double net = sf.net();
      const double balance = st.indicators.balance64[c][0] + st.indicators.balance64[c][1];
      QZ1_FUZZ_CHECK(std::fabs(net - balance) <= 1e-5 * scale, "surface class %d: field %.9g, balance %.9g (gain %.9g)",
                     c, net, balance, scale);
    }
  }
  const std::string csv = qz1::field_csv(f);
  size_t lines = 0;
  for (char ch : csv) lines += ch == '\n';
  QZ1_FUZZ_CHECK(lines == static_cast<size_t>(st.mesh.nnode) + 1, "CSV lines %zu for %d nodes", lines, st.mesh.nnode);
  const std::string vtk = qz1::field_vtk(f, "fuzz");
  const size_t points = static_cast<size_t>(f.cols) * f.rows;
  const size_t cells = static_cast<size_t>(f.cols - 1) * (f.rows - 1);
  // Binary payload: coordinates, temperature, node vectors, cell |q|,
  // cell vectors and symbols, 4 bytes each.
  const size_t payload = 4 * (f.cols + f.rows + 1 + points + 3 * points + cells + 3 * cells + cells);
  QZ1_FUZZ_CHECK(vtk.size() > payload && vtk.size() < payload + 1000, "VTK of %zu bytes for %zu payload bytes",
                 vtk.size(), payload);
}

// ψ and the condensation figures of a calculation whose coefficients were
// derived.
void check_indicators(const qz1::ModelState& st) {
  const qz1::PsiResult p = qz1::compute_psi(st);
  QZ1_FUZZ_CHECK(p.available, "ψ not available: %s", p.reason.c_str());
  QZ1_FUZZ_CHECK(std::isfinite(p.l2d) && p.l2d >= 0, "L2D %g", p.l2d);
  for (const qz1::PsiConvention& c : p.conventions) {
    QZ1_FUZZ_CHECK(std::isfinite(c.psi), "ψ %s %g", qz1::convention_key(c.convention), c.psi);
    for (const qz1::PsiElement& e : c.elements)
      QZ1_FUZZ_CHECK(std::isfinite(e.u) && e.length >= 0, "%s: %s U %g length %g", qz1::convention_key(c.convention),
                     e.key.c_str(), e.u, e.length);
  }
  const int n = st.input.model_type;
  if (st.checked.wall_type == 1 || st.checked.wall_type == -1 || n == 1) {
    // K and KA are floats: (K − KA)·pitch carries their rounding of every term.
    const double lhs = p.at(qz1::LengthConvention::method).psi * n;
    const double rhs = (st.indicators.k_eff64 - st.checked.ka) * st.input.pitch;
    const double scale = p.l2d * n + p.at(qz1::LengthConvention::method).sum_ul * n +
                         std::fabs(static_cast<double>(st.checked.u_rep) * st.checked.rest_len) + 1e-9;
    QZ1_FUZZ_CHECK(std::fabs(lhs - rhs) <= 2e-5 * scale, "ψ·N %.9g but (K − KA)·pitch %.9g", lhs, rhs);
  }

  const qz1::SurfacePoint main_point = qz1::coldest_surface_point(st);
  const float v = st.input.mat_table[qz1::kSymV].value;
  if (!main_point.found || v != st.input.mat_table[qz1::kSymW].value || !(v > 0.0f) || v > qz1::kMaxCheckRsi) return;
  qz1::SurfaceCheck check;
  try {
    check = qz1::run_surface_check(st, v);
  } catch (const qz1::UserError&) {
    return;  // refused before solving (memory)
  }
  QZ1_FUZZ_CHECK(check.converged && check.point.found, "the check at the model's own resistance failed: %s",
                 check.failure.c_str());
  QZ1_FUZZ_CHECK(check.point.temperature == main_point.temperature,
                 "the check at the model's own resistance gives %.9g, the calculation %.9g", check.point.temperature,
                 main_point.temperature);
  const qz1::CondensationResult r = qz1::evaluate_condensation(st, 60.0, check);
  QZ1_FUZZ_CHECK(r.available && r.dew_point <= st.input.t_in + 1e-9 && r.dew_point < r.mould_threshold,
                 "dew point %g mould threshold %g at %g", r.dew_point, r.mould_threshold, st.input.t_in);
}

// Runs the calculation of the decoded model at the refinement factor and
// checks every invariant; returns its node count (0 when nothing was solved).
int check_calculation(const Setup& s, int refine);
constexpr int kRefinedCheckNodes = 3000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Setup s = decode(data, size);
  if (std::getenv("QZ1_FUZZ_DUMP")) {
    std::fprintf(stderr, "model %d x %d, pitch %s, t %g/%g\n widths", s.n, s.m, s.pitch, s.t_in, s.t_out);
    for (double w : s.widths) std::fprintf(stderr, " %g", w);
    std::fprintf(stderr, "\n heights");
    for (double h : s.heights) std::fprintf(stderr, " %g", h);
    std::fprintf(stderr, "\n");
    for (const auto& r : s.rows) std::fprintf(stderr, " %s\n", r.c_str());
    for (const auto& [row, value] : s.overrides) std::fprintf(stderr, " material %d = %s\n", row, value);
  }
  // The model at the subdivision's mesh, and small meshes once more refined
  // by 2: every invariant holds on both.
  const int nodes = check_calculation(s, 1);
  if (nodes > 0 && nodes <= kRefinedCheckNodes) check_calculation(s, 2);
  return 0;
}

namespace {

int check_calculation(const Setup& s, int refine) {
  qz1::ModelState st;
  qz1::MainFormState form;
  if (!prepare(s, st, form)) return 0;
  st.refine = refine;
  bool derived = true;
  try {
    qz1::runQZ2D(st);
  } catch (const qz1::UserError&) {
    // Refused before solving, or the coefficients could not be derived.
    derived = false;
  } catch (const qz1::ConversionError&) {
    return 0;
  }
  if (st.mesh.nnode <= 0 || !st.calc_alloc) return 0;
  if (std::getenv("QZ1_FUZZ_STATS"))
    std::fprintf(stderr, "stats %s nodes %d converged %d corrections %d error_corrections %d estimate %g gap %g\n",
                 qz1::solver_kind_name(st.solution.solver_used), st.mesh.nnode, st.solution.converged ? 1 : 0,
                 st.solution.corrections, st.solution.verification.error_corrections,
                 st.solution.verification.error_estimate, st.solution.verification.gap);
  if (!st.solution.converged) return 0;

  const double gain = st.indicators.balance64[4][0];
  const double loss = st.indicators.balance64[4][1];
  const double dt = static_cast<double>(st.input.t_in) - st.input.t_out;
  const double t_lo = std::min(st.input.t_in, st.input.t_out);
  const double t_hi = std::max(st.input.t_in, st.input.t_out);
  QZ1_FUZZ_CHECK(std::isfinite(gain) && std::isfinite(loss), "balance %g %g", gain, loss);
  // The 64-bit dimensionless solution that the flows come from; the float
  // temperatures in °C follow it up to their own spacing (with 60 against
  // 59.999 °C a float holds θ only to some 4e-3).
  QZ1_FUZZ_CHECK(st.solution.theta.size() == static_cast<size_t>(st.mesh.nnode), "no 64-bit solution of %d nodes (%zu)",
                 st.mesh.nnode, st.solution.theta.size());
  const std::vector<double>& theta = st.solution.theta;
  for (int k = 0; k < st.mesh.nnode; ++k) {
    QZ1_FUZZ_CHECK(std::isfinite(st.solution.tem[k]), "node %d temperature %g", k, st.solution.tem[k]);
    const double t64 = st.input.t_out + dt * theta[static_cast<size_t>(k)];
    QZ1_FUZZ_CHECK(std::fabs(st.solution.tem[k] - t64) <= 1e-3 * std::fabs(dt) + 2e-7 * std::max(std::fabs(t64), 1.0),
                   "node %d temperature %.9g, its 64-bit value %.9g", k, st.solution.tem[k], t64);
  }
  if (derived) {
    QZ1_FUZZ_CHECK(
        std::isfinite(st.indicators.k_eff) && std::isfinite(st.indicators.beta_l) && std::isfinite(st.indicators.beta),
        "k_eff %g beta_l %g beta %g", st.indicators.k_eff, st.indicators.beta_l, st.indicators.beta);
  }
  if (dt == 0) return 0;

  qz1::ModelState twin;
  qz1::MainFormState twin_form;
  QZ1_FUZZ_CHECK(prepare(s, twin, twin_form), "the same model prepares differently");
  twin.refine = refine;
  const Conservation c = conservation(twin, theta, dt);
  QZ1_FUZZ_CHECK(c.nnode == st.mesh.nnode, "nodes %d and %d", c.nnode, st.mesh.nnode);
  QZ1_FUZZ_CHECK(c.worst <= 1e-5, "a column of the conduction part sums to %g of its diagonal", c.worst);

  // Every node lies between the air temperatures, up to the slack the
  // calculation's verification allows, and the solution is that of the
  // conserving system solved directly in 64 bits, to 1e-3 of the temperature
  // difference: a result reported as converged is never a wrong one.
  const double tol = qz1::kVerifyBoundSlack * (t_hi - t_lo) + 1e-5 * std::max(std::fabs(t_hi), std::fabs(t_lo));
  for (int k = 0; k < st.mesh.nnode; ++k) {
    const double t = st.solution.tem[k];
    QZ1_FUZZ_CHECK(t >= t_lo - tol && t <= t_hi + tol, "node %d temperature %.9g outside [%g, %g], residual %g", k, t,
                   t_lo, t_hi, c.residual);
  }
  // A cut edge (Z) with a value other than 0 takes up heat at the outdoor
  // temperature that no surface class counts (see the balance below): the
  // direct solve's flows count it, the calculation's classes do not.
  const bool z_takes_heat = st.input.mat_table[qz1::kSymZ].value != 0.0f;
  if (c.reference) {
    QZ1_FUZZ_CHECK(c.error <= 1e-3, "the solution differs from the direct 64-bit one by %g (residual %g, nodes %d)",
                   c.error, c.residual, c.nnode);
    // The reported flows are those of the direct solution, beyond what the
    // direct solve itself can resolve of a surface drop (1e-13 of ΔT at every
    // node's surface conductance).
    const double scale = std::max(std::fabs(c.ref_gain), std::fabs(c.ref_loss));
    const double floor = 1e-13 * std::fabs(dt) * c.surface_conductance;
    QZ1_FUZZ_CHECK(z_takes_heat || (std::fabs(gain - c.ref_gain) <= 1e-5 * scale + floor &&
                                    std::fabs(loss - c.ref_loss) <= 1e-5 * scale + floor),
                   "flows %.12g / %.12g, the direct solve's %.12g / %.12g (ΔT %g, nodes %d)", gain, loss, c.ref_gain,
                   c.ref_loss, dt, c.nnode);
  }

  if (derived) check_indicators(st);
  check_field(st, c.indoor);

  // For the same reason the balance of such a model does not close, by
  // design.
  if (z_takes_heat) return st.mesh.nnode;
  QZ1_FUZZ_CHECK(std::fabs(gain + loss) <= 1e-4 * std::max(std::fabs(gain), std::fabs(loss)),
                 "heat balance gain %.9g loss %.9g after %d corrections", gain, loss, st.solution.corrections);
  return st.mesh.nnode;
}

}  // namespace
