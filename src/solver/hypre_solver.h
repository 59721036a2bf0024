// The solver for large meshes: conjugate gradients preconditioned by one
// V-cycle of hypre's BoomerAMG (algebraic multigrid), on the heat-conserving
// form of the node system in 64 bits.
//
// The conserving form has the couplings c_ij = −au of the assembled system and
// the diagonal qs_i + Σ_j c_ij, summed in 64 bits, so its conduction part
// moves heat between nodes and creates none; its solution closes the heat
// balance without the correction that the 32-bit ICCG needs. A multigrid
// V-cycle reduces the error by a similar factor on every mesh, so the
// iteration count hardly grows with the mesh and the time grows nearly in
// proportion to the node count.
//
// hypre_solver.cpp is the only file that sees hypre, through its public
// headers, and its MPI layer. hypre is built for MPI: the first use starts MPI
// for this process alone (no launcher is needed) and ends it at exit.
#pragma once

#include <memory>

#include "solver/linear_solver.h"

namespace qz1 {

struct NodeSystem;

// Whether hypre can run in this process; starts MPI on the first call.
bool hypre_available();

// The squared relative residual |r|²/|b|² at which the calculation's solve has
// converged: the ICCG's 1e-18 and four digits more, which the 64-bit iteration
// reaches in a few more V-cycles.
inline constexpr double kHypreConvergedRatio = 1e-22;
// The solve stops earlier where no further iteration can change the solution
// stored as floats: when every node's step is below kHypreStorageStep of the
// node's value (at least kHypreStorageFloor in size), a quarter of a unit in
// the float's last place, once the squared ratio is at most
// kHypreStorageRatio. The V-cycle shrinks the error by a factor of three or
// more per iteration, so the steps still to come add up to less than the one
// just made.
inline constexpr double kHypreStorageStep = 1.0 / (1 << 26);
inline constexpr double kHypreStorageFloor = 1e-3;
inline constexpr double kHypreStorageRatio = 1e-12;
inline constexpr int kHypreMaxIterations = 1000;

// The conserving system of one mesh with its multigrid hierarchy, built once
// and used for the calculation's solve and for the correction and
// error-estimate solves after it. Both solves are on the conserving system.
class HypreSolver final : public LinearSolver {
 public:
  // Builds the system from the arrays of assemble_system (iu, au, nzu, qs)
  // and sets up BoomerAMG. hypre_available() must be true. Whether the setup
  // succeeded is ok(); a solver that is not ok gives Failed. The products of
  // the iteration read qs: `sys` must outlive the solver unchanged.
  HypreSolver(int n, const NodeSystem& sys);
  ~HypreSolver() override;
  HypreSolver(const HypreSolver&) = delete;
  HypreSolver& operator=(const HypreSolver&) = delete;

  bool ok() const;

  // Solves A·x = rhs from x = 0 until the squared residual ratio is at most
  // `ratio` or the storage stop above is met, for x stored as it is. Writes
  // x rounded to floats. A zero rhs gives x = 0 and ZeroRhs, as the ICCG
  // does; a rhs that is not finite gives Breakdown.
  SolveResult solve(const Array1D<float>& rhs, Array1D<float>& x, double ratio,
                    const ProgressFn& progress = {}) override;
  // The same, without progress, the storage stop taken on base + d when
  // `base` is given.
  SolveResult solve_conserving(const Array1D<float>& rhs, Array1D<float>& d, double ratio,
                               const Array1D<float>* base = nullptr) override;

 private:
  struct Impl;
  SolveResult run(const Array1D<float>& rhs, Array1D<float>& x, double ratio, const ProgressFn& progress,
                  const Array1D<float>* base);
  std::unique_ptr<Impl> impl_;
};

}  // namespace qz1
