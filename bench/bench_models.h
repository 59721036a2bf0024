// Generated wall models of chosen size for the benchmarks, and the node system
// of a model assembled the way the calculation driver assembles it.
#pragma once

#include <memory>

#include "model/model_state.h"
#include "solver/mesh.h"

namespace qz1::bench {

// A square block of `inner` x `inner` model cells of 2 mm, each divided into
// 2 x 2 mesh cells (so about (2·inner + 1)² nodes): from the indoor side
// (bottom, V) 40 % concrete, 30 % insulation crossed by a 2 mm steel stud
// every 50 columns, 30 % board; outdoor air X on top, cut edges Z at the
// sides. The model is checked and its average transmittance computed, so
// runQZ2D can run on it. `inner` is at most kMaxInnerCount.
std::unique_ptr<ModelState> make_wall_model(int inner);

// The node system of a model: mesh, node numbering and assembly as runQZ2D
// does them, kept for repeated solves.
struct BenchSystem {
  int n = 0;
  Array1D<int32_t> nzu;
  Array2D<int32_t> iu;
  Array2D<float> au;
  Array1D<float> ad;
  Array1D<float> b;
};

// Builds the mesh of `st` (replacing any earlier one) and assembles its system.
BenchSystem assemble_bench_system(ModelState& st);

// Bytes one ICCG iteration has to move per node: every array element the
// iteration reads or writes, counted once per pass (see docs/benchmarks.md).
inline constexpr double kIccgBytesPerNodeIteration = 144.0;

}  // namespace qz1::bench
