// Which solver a calculation uses for its node system.
//
// `Iccg` is the calculation's own conjugate-gradient solver with an incomplete
// Cholesky factor in 32-bit floats. `Hypre` is conjugate gradients
// preconditioned by hypre's BoomerAMG (algebraic multigrid) on the
// heat-conserving system in 64 bits: its time grows nearly in proportion to
// the node count, where the ICCG iteration count grows with the mesh's width.
// `Auto` keeps the ICCG, and its results to the last digit, for the mesh the
// subdivision gives when it has fewer nodes than kAutoCrossoverNodes, and uses
// hypre for larger and for refined meshes.
#pragma once

#include <string_view>

namespace qz1 {

enum class SolverChoice { Auto, Iccg, Hypre };
enum class SolverKind { Iccg, Hypre };

// The node count from which hypre's solve of the whole calculation is faster
// than the ICCG's (bench/: qz1_bench's "crossover" table).
inline constexpr int kAutoCrossoverNodes = 20000;

// The solver a calculation of `nnode` nodes at refinement factor `refine`
// uses; `library_available` is false when hypre cannot run in this process
// (its MPI layer did not start), and then every choice falls back to ICCG.
inline SolverKind solver_for(SolverChoice choice, int nnode, int refine, bool library_available) {
  if (!library_available) return SolverKind::Iccg;
  switch (choice) {
    case SolverChoice::Iccg:
      return SolverKind::Iccg;
    case SolverChoice::Hypre:
      return SolverKind::Hypre;
    case SolverChoice::Auto:
      break;
  }
  return (refine > 1 || nnode >= kAutoCrossoverNodes) ? SolverKind::Hypre : SolverKind::Iccg;
}

// Names used on the command line, in JSON and in the settings: "auto",
// "iccg", "hypre".
inline const char* solver_choice_name(SolverChoice c) {
  switch (c) {
    case SolverChoice::Iccg:
      return "iccg";
    case SolverChoice::Hypre:
      return "hypre";
    case SolverChoice::Auto:
      break;
  }
  return "auto";
}

inline const char* solver_kind_name(SolverKind k) {
  return k == SolverKind::Hypre ? "hypre" : "iccg";
}

// Parses a name of solver_choice_name; false for any other text.
inline bool parse_solver_choice(std::string_view text, SolverChoice& out) {
  for (SolverChoice c : {SolverChoice::Auto, SolverChoice::Iccg, SolverChoice::Hypre}) {
    if (text == solver_choice_name(c)) {
      out = c;
      return true;
    }
  }
  return false;
}

}  // namespace qz1
