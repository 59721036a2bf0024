// The model state: every variable that describes the one model, everything
// derived from it and every result computed from it. Operations take it by
// reference; the application owns the one instance that every window reaches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/matrix_qz1.h"
#include "model/results_stamp.h"
#include "model/symbols.h"
#include "model/solver_choice.h"
#include "model/verification.h"
#include "model/w_section.h"

namespace qz1 {

// One row of the material table.
struct mat_data {
  std::string name;     // material name (UTF-8)
  float value = 0.0f;   // conductivity, or resistance for R..Y
  uint32_t colour = 0;  // 0xRRGGBB
};

// The editing texts of one material row, as the material window shows them.
// They are the primary store of names and values; store_mat_table copies them
// into mat_table before a computation.
struct MaterialRowText {
  std::string symbol;  // symbol label ("" until a file has been read)
  std::string name;
  std::string value;
};

// A horizontal or vertical line segment of a drawing.
struct DXFLINE {
  char layer[21] = {};
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline constexpr int kLineTableCapacity = 1000;
inline constexpr int kGridCapacity = 500;
// Largest number of inner columns or rows a model may have: the drawing data
// keeps nx + 1 grid lines in grid_x (nx = N + 2).
inline constexpr int kMaxInnerCount = kGridCapacity - 3;

// Hooks through which the core reports to whoever drives it.
struct CoreCallbacks {
  // Messages after which the operation goes on (subdivision warning, slanted
  // DXF line, material symbol warning).
  std::function<void(const std::string&)> message;
  // Calculation log lines.
  std::function<void(const std::string&)> log;
  // Solver progress position 0..100, once per iteration.
  std::function<void(int)> progress;
  // The current time as text for the log; default "hh:mm:ss".
  std::function<std::string()> now_text;
  // Bytes the calculation may take; default: what the machine and the
  // process limits leave (tests set a figure of their own).
  std::function<uint64_t()> available_memory;

  void show(const std::string& m) const {
    if (message) message(m);
  }
  void write_log(const std::string& l) const {
    if (log) log(l);
  }
};

struct ModelState {
  ModelState();

  // ---- grid model ----
  int nx = 0;              // columns, border included once the arrays exist
  int ny = 0;              // rows, border included once the arrays exist
  Array1D<float> xl;       // [nx+1] column widths (m)
  Array1D<float> ryl;      // [ny+1] row heights, grid order (top-down)
  Array1D<float> yl;       // [ny+1] row heights, bottom-up
  Array2D<int8_t> rmodel;  // [nx][ny] symbol index, grid order
  Array2D<int8_t> model;   // [nx][ny] symbol index, bottom-up
  Array2D<float> ro;       // [nx][ny] conductivity value, bottom-up
  Array1D<int32_t> nxl;    // [nx+1] mesh columns per model column
  Array1D<int32_t> nyl;    // [ny+1] mesh rows per model row

  // ---- section lists ----
  Array1D<w_section> sc_x;  // [nx] column sections
  Array1D<w_section> sc_y;  // [ny] row sections, bottom-up

  // ---- wall and indicator values ----
  int wall_type = 0;
  int model_type = 0;
  int rep_section = 0;
  float pitch = 0;
  float tl_s[4] = {0, 0, 0, 0};
  float model_len = 0;
  float wall_len = 0;
  float ka = 0;
  float ua_1m = 0;
  float beta_l = 0;
  float beta = 0;
  float k_eff = 0;
  float u_rep = 0;
  float rest_len = 0;
  float rest_1m = 0;

  // ---- temperatures ----
  float t_in = 20.0f;
  float t_in2 = 20.0f;
  float t_out = 0.0f;
  float t_out2 = 0.0f;
  float bnd_value[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  static constexpr float t_none = 32767.0f;

  // ---- material table ----
  std::array<mat_data, kSymbolCount> mat_table;
  std::array<char, kSymbolCount> mat_symbol;
  std::array<MaterialRowText, kSymbolCount> mat_rows;
  uint32_t paint_color = 0;

  // ---- calculation mesh and results ----
  // Mesh refinement factor: every piece of the subdivision is cut into this
  // many equal parts before the mesh is built (1: the subdivision as it is).
  // Not part of the model file.
  int refine = 1;
  // The solver choice (not part of the model file) and the solver the last
  // calculation used.
  SolverChoice solver = SolverChoice::Auto;
  SolverKind solver_used = SolverKind::Iccg;
  int cnx = 0;
  int cny = 0;
  int nnode = 0;
  Array1D<float> xxl;      // [cnx]
  Array1D<float> yyl;      // [cny]
  Array2D<int8_t> cmodel;  // [cnx][cny]
  Array2D<int32_t> ml;     // [cnx][cny]
  Array1D<float> tem;      // [nnode] node temperatures (deg C)
  // The same solution in 64 bits, dimensionless: θ = (T − t_out)/(t_in − t_out),
  // 1 at the indoor air and 0 at the outdoor air. The heat flows, the
  // coefficients derived from them and the temperature factor are taken from
  // it; empty until a calculation has converged and passed its verification.
  std::vector<double> theta;
  // The conductivity of every mesh cell as the calculation took it
  // ([k * cny + l]; the surface coefficient for air-side cells), kept for the
  // heat-flux field.
  std::vector<float> cell_conductivity;
  int iterations = 0;      // iterations of the last solve
  bool converged = false;  // outcome of the last solve
  // Corrections added after the last solve so that its heat balance closes
  // (0 when it closed at once), and the ICCG iterations they took.
  int corrections = 0;
  int correction_iterations = 0;
  // Why the last calculation failed when its solve converged but its result
  // did not pass the verification (the Japanese message shown and logged);
  // empty after a calculation that succeeded or whose solve did not converge.
  std::string failure_reason;
  // The verification of the last converged solve (true residual, balance
  // gap, node range).
  Verification verification;
  // The inputs the results above were computed from, stamped by the desktop
  // program at the end of a successful calculation (not recorded otherwise).
  ResultsStamp results_stamp;

  // ---- heat balance: pairs (gain, loss) for V, W, X, Y and the totals ----
  float balance[5][2] = {};
  // The same balance from 64-bit sums of the 64-bit solution (W/m); balance
  // holds these rounded to floats.
  double balance64[5][2] = {};
  // k_eff, beta_l and beta from the 64-bit balance, before their rounding to
  // the floats above.
  double k_eff64 = 0;
  double beta_l64 = 0;
  double beta64 = 0;

  // ---- drawing data ----
  // The DXF reader keeps at most kDxfLineLimit segments; the model check's
  // outline of a checked model may need more, so the table grows as needed
  // and line_count always equals line_table.size().
  std::vector<DXFLINE> line_table;
  int line_count = 0;
  std::array<float, kGridCapacity> grid_x{};
  std::array<float, kGridCapacity> grid_y{};

  // ---- control values ----
  bool model_alloc = false;
  bool calc_alloc = false;
  std::string model_file_name;

  CoreCallbacks cb;
};

// Model creation for entered counts (without the border): releases the old
// grid-model arrays if any, sets nx = N + 2, ny = M + 2 and creates every
// grid-model array and both section lists zero-filled.
void create_model(ModelState& st, int n_inner, int m_inner);

// Model release: releases the grid-model arrays and section lists if they
// exist; nx and ny keep their values.
void release_model(ModelState& st);

// Grid order -> bottom-up order: yl from ryl, model from rmodel.
void grid_to_computation(ModelState& st);

// Bottom-up order -> grid order: ryl from yl, rmodel from model.
void computation_to_grid(ModelState& st);

}  // namespace qz1
