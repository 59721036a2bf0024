// The stages of a calculation as values, each with one lifetime:
//
//   ModelInput    what the user entered: the grid, its lengths and symbols,
//                 the material values as numbers, the temperatures and the
//                 thermal-bridge conditions. Lives as long as the model.
//   CheckedModel  what the model check and the average transmittance derive
//                 from the input: conductivities, sections, wall type, wall
//                 parts, section U-values, KA. Replaced by every check.
//   CalcMesh      the calculation mesh of one calculation: subdivision,
//                 cells, node numbers, cell conductivities, boundary values.
//   Solution      the node temperatures of that mesh and how they were got:
//                 solver, iterations, corrections, verification.
//   Indicators    what the heat balance of the solution gives: the flows of
//                 every boundary class, K, βl, β.
//
// A ModelState (the document the windows show) holds one of each under the
// names st.input, st.checked, st.mesh, st.solution and st.indicators; the
// calculation (solver/calculate.h) takes the first two as its input value and
// hands the other three back as its result.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/matrix_qz1.h"
#include "model/solver_choice.h"
#include "model/symbols.h"
#include "model/verification.h"
#include "model/w_section.h"

namespace qz1 {

// One row of the material table.
struct mat_data {
  std::string name;     // material name (UTF-8)
  float value = 0.0f;   // conductivity, or resistance for R..Y
  uint32_t colour = 0;  // 0xRRGGBB
};

struct ModelInput {
  ModelInput();

  int nx = 0;              // columns, border included once the arrays exist
  int ny = 0;              // rows, border included once the arrays exist
  Array1D<float> xl;       // [nx+1] column widths (m)
  Array1D<float> ryl;      // [ny+1] row heights, grid order (top-down)
  Array1D<float> yl;       // [ny+1] row heights, bottom-up
  Array2D<int8_t> rmodel;  // [nx][ny] symbol index, grid order
  Array2D<int8_t> model;   // [nx][ny] symbol index, bottom-up

  // The thermal-bridge conditions as the average-transmittance step took
  // them from the main window's fields.
  int model_type = 0;
  int rep_section = 0;
  float pitch = 0;

  float t_in = 20.0f;
  float t_in2 = 20.0f;
  float t_out = 0.0f;
  float t_out2 = 0.0f;
  static constexpr float t_none = 32767.0f;

  // Names, values and colours of the 36 symbols. The values are those the
  // material window's texts gave when they were last taken (store_mat_table,
  // or the calculation's own reading of the texts).
  std::array<mat_data, kSymbolCount> mat_table;
  std::array<char, kSymbolCount> mat_symbol;
};

struct CheckedModel {
  Array2D<float> ro;        // [nx][ny] conductivity value, bottom-up
  Array1D<w_section> sc_x;  // [nx] column sections
  Array1D<w_section> sc_y;  // [ny] row sections, bottom-up
  int wall_type = 0;
  float tl_s[4] = {0, 0, 0, 0};
  float model_len = 0;
  float wall_len = 0;
  float ka = 0;
  float ua_1m = 0;
  float u_rep = 0;
  float rest_len = 0;
  float rest_1m = 0;
};

struct CalcMesh {
  Array1D<int32_t> nxl;  // [nx+1] mesh columns per model column
  Array1D<int32_t> nyl;  // [ny+1] mesh rows per model row
  int cnx = 0;
  int cny = 0;
  int nnode = 0;
  Array1D<float> xxl;      // [cnx]
  Array1D<float> yyl;      // [cny]
  Array2D<int8_t> cmodel;  // [cnx][cny]
  Array2D<int32_t> ml;     // [cnx][cny]
  // The conductivity of every mesh cell as the calculation took it
  // ([k * cny + l]; the surface coefficient for air-side cells), kept for the
  // heat-flux field.
  std::vector<float> cell_conductivity;
  // The air temperatures of V, W, X and Y, dimensionless.
  float bnd_value[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};

struct Solution {
  SolverKind solver_used = SolverKind::Iccg;  // the solver that ran
  Array1D<float> tem;                         // [nnode] node temperatures (deg C)
  // The same solution in 64 bits, dimensionless: θ = (T − t_out)/(t_in − t_out),
  // 1 at the indoor air and 0 at the outdoor air. The heat flows, the
  // coefficients derived from them and the temperature factor are taken from
  // it; empty until a calculation has converged and passed its verification.
  std::vector<double> theta;
  int iterations = 0;      // iterations of the solve
  bool converged = false;  // outcome of the solve
  // Corrections added after the solve so that its heat balance closes (0
  // when it closed at once), and the ICCG iterations they took.
  int corrections = 0;
  int correction_iterations = 0;
  // Why the calculation failed when its solve converged but its result did
  // not pass the verification (the Japanese message shown and logged); empty
  // after a calculation that succeeded or whose solve did not converge.
  std::string failure_reason;
  // The verification of the converged solve (true residual, balance gap,
  // node range).
  Verification verification;
};

struct Indicators {
  float beta_l = 0;
  float beta = 0;
  float k_eff = 0;
  // Pairs (gain, loss) for V, W, X, Y and the totals.
  float balance[5][2] = {};
  // The same balance from 64-bit sums of the 64-bit solution (W/m); balance
  // holds these rounded to floats.
  double balance64[5][2] = {};
  // k_eff, beta_l and beta from the 64-bit balance, before their rounding to
  // the floats above.
  double k_eff64 = 0;
  double beta_l64 = 0;
  double beta64 = 0;
};

}  // namespace qz1
