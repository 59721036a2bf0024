// Verification of a solved node system before its result counts.
//
// A solve that reports convergence is not trusted on its word: the ICCG
// iteration stops on a residual it updates recursively in 32-bit floats, and
// on strongly anisotropic systems (a column a fraction of a millimetre wide of
// a very conductive material) that residual drifts far from the true one, so
// a "converged" solution can lie anywhere. verify_solution measures, on the
// dimensionless solution x and in 64 bits:
//   - the true residual |b − A·x| / |b| of the conserving system (the surface
//     conductance plus the couplings, whose conduction part creates no heat);
//   - the heat balance over every air-side face: the heat entering, the heat
//     leaving and their difference, against the larger of the two, so that a
//     zero gain cannot hide a balance that is open;
//   - the range of x, which must lie between the air values (0 outdoor,
//     1 indoor) up to the rounding of the solve.
// The calculation driver runs it after the solve and the correction; a result
// that fails it is a failed calculation.
#pragma once

#include <string>

#include "model/matrix_qz1.h"
#include "model/verification.h"
#include "solver/mesh.h"

namespace qz1 {

// Measures the dimensionless solution x (size n) of the system `sys` (the
// arrays of assemble_system): the 64-bit solution whose flows are reported, or
// a float solution.
Verification verify_solution(int n, const NodeSystem& sys, const double* x);
Verification verify_solution(int n, const NodeSystem& sys, const Array1D<float>& x);

// The Japanese message of a result that failed the verification, naming the
// cause and its figures; empty for one that passed.
std::string verification_failure_message(const Verification& v);

}  // namespace qz1
