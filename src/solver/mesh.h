// The calculation mesh and the node system: subdivision of the model into
// calculation cells, node numbering and assembly of the conductance matrix.
//
// Node (k, l) is the corner at the end of calculation column k and row l;
// calculation cell (k, l) has the corner nodes (k-1, l-1), (k, l-1), (k-1, l)
// and (k, l). The unknowns are dimensionless temperatures: 1 at the indoor
// (V, W) air, 0 at the outdoor (X, Y) air.
#pragma once

#include <cstdint>
#include <string>

#include "model/matrix_qz1.h"
#include "model/model_state.h"
#include "solver/s_div.h"

namespace qz1 {

// The subdivision of a model, computed without touching the model state's
// mesh: the pieces tables "cxl" and "cyl" with their counts.
struct MeshPlan {
  Array2D<float> cxl;  // kDivEntries x kDivPieces
  Array2D<float> cyl;  // kDivEntries x kDivPieces
  Array1D<int32_t> nxl;
  Array1D<int32_t> nyl;
  int cnx = 0;  // calculation columns, refinement included
  int cny = 0;
  int refine = 1;  // each piece becomes this many equal pieces
  SDivOutcome columns;
  SDivOutcome rows;
  bool overflow() const { return columns.overflow || rows.overflow; }
};

// The message of a model refused because its lengths cannot be divided within
// the capacity of the subdivision.
inline constexpr const char* kMeshOverflowMessage =
    "自動分割の分割数が上限（100）を超えるため計算できません。薄い層と厚い層が隣り合っていないか確認してください。";
// kMeshOverflowMessage, followed by kLengthUnitHint when the model's lengths
// look typed in millimetres (lengths_look_like_millimetres).
std::string mesh_overflow_message(const ModelState& st);

// The message of a refinement factor below 1 or too large for the mesh's
// column or row count (an int).
std::string refine_out_of_range_message(int refine);

// Subdivides the columns (xl, nx) and then the rows (yl, ny); messages go to
// `message`. With st.refine = r > 1 every piece counts as r pieces (nxl, nyl,
// cnx and cny are multiplied by r). Throws UserError for more than
// kDivEntries columns or rows, and for a refinement factor below 1 or one
// that makes the column or row count exceed 2^31 − 1.
MeshPlan plan_mesh(const ModelState& st, const MessageFn& message);

// Installs a plan: nxl, nyl, cnx, cny, xxl and yyl (the pieces concatenated,
// each cut into plan.refine equal pieces) and a zero-filled cmodel. Releases
// the plan's "cxl" and "cyl".
void install_mesh(ModelState& st, MeshPlan& plan);

// build_mesh: plan_mesh with the state's message callback, then install_mesh.
// A plan that overflows is refused with UserError(kMeshOverflowMessage) before
// anything of the state changes. Returns 0.
int build_mesh(ModelState& st);

// Fills cmodel and "rm" from model and ro: every calculation cell takes the
// symbol index and conductivity value of the model cell that contains it.
// `rm` must be cnx x cny.
void fill_calculation_cells(ModelState& st, Array2D<float>& rm);

// number_nodes: negates the boundary cells (V..Z) of cmodel, marks the corners
// of every conducting cell and numbers them row by row into ml (-1 where there
// is no node); sets "mf" to 0 and st.mesh.nnode. A conducting cell on the outer
// ring of the mesh cannot have its corners inside the mesh and is refused with
// UserError.
void number_nodes(ModelState& st, Array2D<int32_t>& mf);

// The system of assemble_system, [2][nnode] arrays as Array2D with 2 columns.
struct NodeSystem {
  Array2D<float> ft;     // [cnx][cny] boundary value of each node, -1 none
  Array2D<int32_t> iu;   // [2][nnode] columns of the upper entries
  Array2D<float> au;     // [2][nnode] values of the upper entries
  Array1D<int32_t> nzu;  // [nnode] number of upper entries 0..2
  Array1D<float> ad;     // [nnode] diagonal
  Array1D<float> b;      // [nnode] right-hand side
  Array1D<float> qs;     // [nnode] surface conductance of each node
};

// Creates the node arrays of `sys` for nnode nodes ("iu", "au" [2][nnode],
// "nzu", "ad", "b", "qs" [nnode], in this order), and releases them in the
// same order.
void alloc_node_system(int nnode, NodeSystem& sys);
void de_alloc_node_system(NodeSystem& sys);

// assemble_system: fills "mf", "ft", "iu", "au", "nzu", "ad", "b" and "qs" from
// xxl, yyl, cmodel (after number_nodes), "rm" and ml, with bnd_value giving the
// boundary values of V, W, X and Y. The arrays must have been created with the
// extents above.
void assemble_system(const ModelState& st, const Array2D<float>& rm, Array2D<int32_t>& mf, NodeSystem& sys);

// The arrays of one calculation that do not outlive it: the cell
// conductivities "rm", the node flags "mf" and the node system. They are
// released together ("mf", "ft", "rm", then the node arrays).
struct ModelAssembly {
  Array2D<float> rm;
  Array2D<int32_t> mf;
  NodeSystem sys;
  int cnx = 0;
  ModelAssembly() = default;
  ModelAssembly(const ModelAssembly&) = delete;
  ModelAssembly& operator=(const ModelAssembly&) = delete;
  ~ModelAssembly();
};

// The road from a mesh plan to the assembled system, the one sequence that
// the calculation, the benchmarks and the fuzz targets share: installs the
// mesh (st.mesh, st.calc_alloc), sets the boundary values of V, W, X and Y,
// fills the calculation cells and st.mesh.cell_conductivity, numbers the
// nodes, creates st.solution.tem and assembles the system (with the debug
// dumps of each step).
void assemble_model(ModelState& st, MeshPlan& plan, ModelAssembly& a);

}  // namespace qz1
