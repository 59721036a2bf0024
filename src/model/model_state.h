// The model state: the document the windows show. It holds the stages of the
// model and of its last calculation as values (model/stages.h: st.input,
// st.checked, st.mesh, st.solution, st.indicators), plus what only the
// windows need: the material window's texts, the calculation settings, the
// stamp of the results, the drawing data and the core's callbacks.
// Operations take it by reference; the application owns the one instance
// that every window reaches.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/matrix_qz1.h"
#include "model/results_stamp.h"
#include "model/stages.h"

namespace qz1 {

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
  // The stages of the model and of its last calculation (model/stages.h).
  ModelInput input;
  CheckedModel checked;
  CalcMesh mesh;
  Solution solution;
  Indicators indicators;

  // ---- material window ----
  std::array<MaterialRowText, kSymbolCount> mat_rows;
  uint32_t paint_color = 0;

  // ---- calculation settings (not part of the model file) ----
  // Mesh refinement factor: every piece of the subdivision is cut into this
  // many equal parts before the mesh is built (1: the subdivision as it is).
  int refine = 1;
  SolverChoice solver = SolverChoice::Auto;
  // The inputs the results above were computed from, stamped by the desktop
  // program at the end of a successful calculation (not recorded otherwise).
  ResultsStamp results_stamp;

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
