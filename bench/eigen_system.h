// The benchmark's node system in Eigen's sparse format, for the reference
// solvers.
#pragma once

#include <Eigen/Sparse>

#include "bench_models.h"

namespace qz1::bench {

// The full symmetric matrix (both triangles) of the system.
template <class T>
Eigen::SparseMatrix<T> eigen_matrix(const BenchSystem& s) {
  std::vector<Eigen::Triplet<T>> t;
  t.reserve(static_cast<size_t>(s.n) * 5);
  for (int i = 0; i < s.n; ++i) {
    t.emplace_back(i, i, static_cast<T>(s.ad[i]));
    for (int k = 0; k < s.nzu[i]; ++k) {
      const int j = s.iu[k][i];
      const T v = static_cast<T>(s.au[k][i]);
      t.emplace_back(i, j, v);
      t.emplace_back(j, i, v);
    }
  }
  Eigen::SparseMatrix<T> a(s.n, s.n);
  a.setFromTriplets(t.begin(), t.end());
  a.makeCompressed();
  return a;
}

template <class T>
Eigen::Matrix<T, Eigen::Dynamic, 1> eigen_rhs(const BenchSystem& s) {
  Eigen::Matrix<T, Eigen::Dynamic, 1> b(s.n);
  for (int i = 0; i < s.n; ++i) b[i] = static_cast<T>(s.b[i]);
  return b;
}

}  // namespace qz1::bench
