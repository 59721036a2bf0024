// The benchmarks of the calculation and of the solvers.
#pragma once

#include <vector>

namespace qz1::bench {

// Inner model counts of the generated models: about 10^4, 10^5 and 10^6 nodes.
inline const std::vector<int> kModelSizes = {50, 158, 497};

// Registers, for every size: the whole calculation (runQZ2D), iccg_solve, and
// Eigen's IC-CG (double and float) and SimplicialLDLT on the same system; and
// a plain copy of a large buffer.
void register_benchmarks(const std::vector<int>& sizes);

}  // namespace qz1::bench
