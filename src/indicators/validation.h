// The validation of the heat-flow calculation: models carried in code, each
// computed on the meshes r = 1, 2, 4, … and compared, after a grid-convergence
// estimate, with a reference: the ISO 10211 reference cases 1 and 2 and two
// closed forms (a layered wall and a rectangle with one hot side).
//
// The references of the closed forms are computed here from their formulas;
// only the temperatures and the flow of ISO 10211 case 2 are the published
// figures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "solver/grid_convergence.h"

namespace qz1 {

// ---- closed forms ---------------------------------------------------------

// The steady temperature in the rectangle 0 ≤ x ≤ a, 0 ≤ y ≤ b of a uniform
// material whose side y = b is held at t_hot and whose three other sides are
// held at t_cold (the Fourier series of the Laplace equation):
//   T = t_cold + (t_hot − t_cold)·(4/π)·Σ_{n odd} sin(nπx/a)·sinh(nπy/a) / (n·sinh(nπb/a)).
// The terms fall off as exp(−nπ(b − y)/a); they are summed until the rest is
// below 1e-15 of the difference. On the hot side itself the value is t_hot
// (the series converges there only slowly), at its two corners t_hot too.
// Throws std::invalid_argument for a, b not positive or a point outside the
// rectangle, and for a point so close to the hot side (b − y below some
// 1e-5·a) that the series would need more than a million terms.
double rectangle_temperature(double a, double b, double x, double y, double t_hot, double t_cold);

// The heat flow per metre of depth leaving that rectangle through its cold
// side y = 0 opposite the hot one, for the conductivity λ (W/(mK)):
//   Q = λ·(t_hot − t_cold)·(8/π)·Σ_{n odd} 1 / (n·sinh(nπb/a))      [W/m].
// (The flow through the hot side is infinite: the temperature jumps at its
// corners.) Throws std::invalid_argument for a, b or λ not positive.
double rectangle_cold_side_flow(double a, double b, double lambda, double t_hot, double t_cold);

// One layer of a plane wall: thickness d (m) and conductivity λ (W/(mK)).
struct WallLayer {
  double thickness = 0;
  double lambda = 0;
};

// A plane wall of layers between two surface resistances (m²K/W):
// U = 1 / (Rsi + Σ d/λ + Rse).
double layered_wall_u(const std::vector<WallLayer>& layers, double rsi, double rse);

// The temperatures of its faces and layer interfaces, from the indoor face
// (first) through every interface to the outdoor face (last; layers.size() + 1
// values): T = t_in − U·(t_in − t_out)·(Rsi + Σ of d/λ of the layers passed).
std::vector<double> layered_wall_temperatures(const std::vector<WallLayer>& layers, double rsi, double rse, double t_in,
                                              double t_out);

// ---- the cases --------------------------------------------------------------

// A model as the main window takes it: the inner column widths (left to
// right) and row heights (top down, as the grid lists them), the symbol rows
// of the whole model with its border ring (top row first), and the value
// texts of the material rows that the model uses (symbol, value).
struct ValidationModel {
  std::vector<double> widths;
  std::vector<double> heights;
  std::vector<std::string> rows;
  std::vector<std::pair<char, std::string>> materials;
  float t_in = 20.0f;
  float t_out = 0.0f;
  // A wall in the sense of the model check (through-sections between indoor
  // and outdoor air): it takes the main window's road, the check and the
  // average transmittance before the calculation. A block that is no wall
  // (air on adjoining sides) gets the checked model's arrays filled directly.
  bool wall = true;
};

enum class QuantityKind {
  Temperature,    // at the point (x, y), metres from the model's lower-left corner, °C
  TotalFlow,      // the total heat gain of the calculation, W/m
  Transmittance,  // the total heat gain over the model's width and |ΔT|, W/(m²K)
  SideFlow,       // the heat leaving through the faces the wall shares with air cells of `symbol`, W/m
};

struct ValidationCheck {
  std::string name;  // "T(0.25, 1.75)", "A", "Q", "U"
  QuantityKind kind = QuantityKind::Temperature;
  double x = 0;
  double y = 0;
  char symbol = 0;        // SideFlow: the air symbol
  double reference = 0;   // in the quantity's unit
  double tolerance = 0;   // absolute, in the quantity's unit
  const char* unit = "";  // "°C", "W/m", "W/(m²K)"
};

struct ValidationCase {
  std::string id;           // "iso-1", "iso-2", "layered-wall", "rectangle"
  std::string title;        // one line
  std::string description;  // the geometry and the boundary conditions, a few lines
  ValidationModel model;
  std::vector<ValidationCheck> checks;
};

// The best results published for ISO 10211 case 2, for comparison only (the
// verdict is the standard's tolerance): every point within 0.05 K of the
// table, and this flow.
inline constexpr double kIsoCase2BestPointDeviation = 0.05;  // K
inline constexpr double kIsoCase2BestFlow = 9.490;           // W/m

// The ISO 10211 reference cases 1 and 2, the layered wall and the rectangle,
// in this order, their references computed (see the .cpp for the geometries
// and tolerances).
std::vector<ValidationCase> validation_cases();

// ---- running a case -----------------------------------------------------------

// The estimate of a figure is the grid-convergence index of its `window`
// finest steps. The steps stop once there are at least `min_steps` (so that
// the observed order of the last triple is checked against the one before)
// and every figure's uncertainty is at most `small_fraction` of its
// tolerance; or when the next step would pass max_refine or (at four times
// the nodes of the step before) max_nodes.
struct ValidationOptions {
  int max_refine = 64;
  int64_t max_nodes = 2000000;
  double small_fraction = 0.1;
  int min_steps = 4;
  int window = 4;
};

struct ValidationStep {
  int refine = 1;
  int nodes = 0;
  double seconds = 0;         // the calculation's time
  double error_estimate = 0;  // the solver's estimated error (dimensionless)
};

struct CheckResult {
  ValidationCheck check;
  std::vector<double> values;  // the figure at every step (NaN where it has none)
  GciEstimate estimate;
  double deviation = 0;  // estimate.value − reference
  bool passed = false;
  std::string reason;  // why it failed, when it did
};

struct CaseResult {
  std::string id;
  std::string title;
  std::string description;
  std::vector<ValidationStep> steps;
  std::string stop_reason;
  std::string failure;  // the calculation could not be made at all (empty otherwise)
  std::vector<CheckResult> checks;
  bool passed() const;
};

// The verdict on one figure: passed when its estimate is defined with a known
// uncertainty (two or more steps) and the band value ± uncertainty lies within
// reference ± tolerance, |value − reference| + uncertainty ≤ tolerance. Fills
// deviation, passed and reason.
void judge_check(CheckResult& c);

// The steps of one case and the verdict on each of its figures. A calculation
// that is refused or fails at r = 1 fails every figure (failure says why); one
// that fails later ends the steps there. `on_step` is told before each step
// (the case's id and r).
CaseResult run_validation_case(const ValidationCase& vc, const ValidationOptions& options = {},
                               const std::function<void(const std::string&, int)>& on_step = {});

}  // namespace qz1
