// The heat-conserving node system in 64 bits, the direct solve that anchors
// every accuracy figure of the benchmarks, and the two accuracy measures.
//
// The conserving system has the couplings c_ij = −au_ij of the assembled
// system and the diagonal qs_i + Σ_j c_ij, both in double: the system whose
// solution the calculation's corrections and hypre's solve aim at. It is
// built here from the assembled arrays, independently of the solvers under
// test, and solved by CHOLMOD's supernodal Cholesky factorisation.
#pragma once

#include <string>
#include <vector>

#include "bench_models.h"

namespace qz1::bench {

struct ConservingSystem {
  int n = 0;
  // Upper triangle with the diagonal, compressed by columns, rows ascending
  // (the diagonal last in its column).
  std::vector<int> colp, rowi;
  std::vector<double> val;
  std::vector<double> b;
  double b_norm = 0.0;  // ‖b‖₂
};

ConservingSystem conserving_system(const BenchSystem& s);

// ‖b − A·x‖₂ / ‖b‖₂, summed in double, for x as it is stored.
double relative_residual(const ConservingSystem& a, const float* x);
double relative_residual(const ConservingSystem& a, const double* x);

// max_i |x_i − ref_i|.
double max_difference(const float* x, const std::vector<double>& ref);
double max_difference(const double* x, const std::vector<double>& ref);

// The accuracy of one solution: its true relative residual and its largest
// distance from the direct solution (dimensionless temperatures, the indoor
// air 1 and the outdoor air 0).
struct Accuracy {
  double residual = -1.0;   // < 0: not measured
  double max_error = -1.0;  // < 0: not measured
};

struct DirectOutcome {
  bool ok = false;
  std::string error;
  double analyze_s = 0.0, factorize_s = 0.0, solve_s = 0.0;  // CPU seconds
  double factor_entries = 0.0;                               // nonzeros of L
  std::string ordering;                                      // the fill-reducing ordering CHOLMOD chose
};

// Solves the conserving system with CHOLMOD (supernodal LLᵀ, its default
// choice of ordering): analyse, factorise, solve.
DirectOutcome direct_solve(const ConservingSystem& a, std::vector<double>& x);

}  // namespace qz1::bench
