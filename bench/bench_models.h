// Generated wall models of chosen size for the benchmarks, and the node system
// of a model assembled the way the calculation driver assembles it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "solver/mesh.h"

namespace qz1::bench {

// A wall section as model cells: column widths from left to right, row heights
// from the indoor side (bottom) up, and the material symbol of every inner
// cell (column, row counted from the bottom, both from 0). The builder adds
// the border ring: indoor air V below, outdoor air X above, cut edges Z at the
// sides.
struct WallLayout {
  std::vector<double> widths;   // [m]
  std::vector<double> heights;  // [m]
  std::function<char(int col, int row)> symbol;
};

// The model of `layout`, checked and with its average transmittance computed,
// so runQZ2D can run on it. The air temperatures are 1 (indoor) and 0
// (outdoor), so the calculated temperatures are the dimensionless solution
// of the node system itself. At most kMaxInnerCount columns and rows.
std::unique_ptr<ModelState> make_model(const WallLayout& layout, int refine = 1);

// A square block of `inner` x `inner` model cells of 2 mm, each divided into
// 2 x 2 mesh cells (so about (2·inner·refine + 1)² nodes): from the indoor
// side 40 % concrete, 30 % insulation crossed by a 2 mm steel stud every 50
// columns, 30 % board.
std::unique_ptr<ModelState> make_wall_model(int inner, int refine = 1);

// A model file as the main window leaves it before the calculation: opened,
// checked, its average transmittance computed with the file's own fields.
std::unique_ptr<ModelState> load_model_file(const std::string& path);

// A graded wall of 600 mm width: 150 mm concrete, a 0.2 mm aluminium foil,
// 120 mm insulation crossed by two 1 mm steel studs, 12.5 mm board. The model
// cells are 0.1 mm at every material joint and double in size away from it,
// up to about 50 mm; the subdivision cuts them into mesh cells from 0.05 mm
// to 31 mm, so thin, very conductive layers meet thick ones and the mesh
// cells' aspect ratios reach 615. It has 11 655 nodes; refinement r
// multiplies that by about r².
std::unique_ptr<ModelState> make_graded_model(int refine);

// The models the benchmarks run on.
enum class Family { Uniform, Graded };
struct ModelCase {
  std::string name;  // "uniform-497", "uniform-433r2", "graded-r10"
  Family family = Family::Uniform;
  int inner = 0;  // uniform family: inner count
  int refine = 1;
  double nominal_nodes = 0;  // the size class: 1e4, 1e5, 1e6, 3e6
  std::unique_ptr<ModelState> build() const;
};

// The two model families, each at about 10^4, 10^5, 10^6 and 3·10^6 nodes:
// the uniform wall of make_wall_model and the graded wall of
// make_graded_model.
const std::vector<ModelCase>& model_cases();
// Uniform walls from 121 to 58 081 nodes for the crossover of the two
// solvers.
const std::vector<ModelCase>& crossover_cases();
// The model case of that name among both lists, or null.
const ModelCase* find_case(const std::string& name);

// The node system of a model: mesh, node numbering and assembly as runQZ2D
// does them, kept for repeated solves (the boundary values `ft` are
// released).
struct BenchSystem {
  int n = 0;
  NodeSystem sys;
};

// Builds the mesh of `st` (replacing any earlier one) and assembles its system.
BenchSystem assemble_bench_system(ModelState& st);

// The ICCG in floats stalls on the graded wall from about 10^6 nodes on: its
// residual ratio wanders between 1e-3 and 1 and more for tens of thousands of
// iterations, and it would stop only at its limit of n + 10 iterations, hours
// later, without having converged. The benchmarks stop a solve after
// iteration_cap(n) = 5·√n iterations, two and a half times what the ICCG
// needs on the uniform wall of the same size (about 2·√n), through its
// progress report (once per iteration).
int iteration_cap(int n);
struct IterationCapReached {};
// A progress function that throws IterationCapReached at the cap's iteration
// and counts the iterations in `count`.
std::function<void(int)> capped_progress(int n, int& count);

// Bytes one ICCG iteration has to move per node: every array element the
// iteration reads or writes, counted once per pass (see docs/benchmarks.md).
inline constexpr double kIccgBytesPerNodeIteration = 148.0;

}  // namespace qz1::bench
