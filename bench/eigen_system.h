// The conserving system in Eigen's sparse format, for Eigen's IC-CG.
#pragma once

#include <Eigen/Sparse>

#include "conserving_system.h"

namespace qz1::bench {

// The full symmetric matrix (both triangles).
inline Eigen::SparseMatrix<double> eigen_matrix(const ConservingSystem& a) {
  std::vector<Eigen::Triplet<double>> t;
  t.reserve(2 * a.val.size());
  for (int j = 0; j < a.n; ++j) {
    for (int k = a.colp[static_cast<size_t>(j)]; k < a.colp[static_cast<size_t>(j) + 1]; ++k) {
      const int i = a.rowi[static_cast<size_t>(k)];
      const double v = a.val[static_cast<size_t>(k)];
      t.emplace_back(i, j, v);
      if (i != j) t.emplace_back(j, i, v);
    }
  }
  Eigen::SparseMatrix<double> m(a.n, a.n);
  m.setFromTriplets(t.begin(), t.end());
  m.makeCompressed();
  return m;
}

inline Eigen::VectorXd eigen_rhs(const ConservingSystem& a) {
  return Eigen::Map<const Eigen::VectorXd>(a.b.data(), a.n);
}

}  // namespace qz1::bench
