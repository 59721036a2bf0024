#include "solver/iccg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "solver/mesh.h"

namespace qz1 {

inline void PrintTo(SolveStatus s, std::ostream* os) {
  *os << solve_status_name(s);
}

namespace {

// A symmetric system in the solver's row form: diagonal plus at most two upper
// entries per row.
struct Sys {
  int n = 0;
  // Row i has nzu[i] entries; entry k has its column in iu[k][i] and its value in au[k][i]. The
  // slot index comes first, so in flat storage the entry sits at k * n + i.
  Array1D<int32_t> nzu;
  Array2D<int32_t> iu;
  Array2D<float> au;
  Array1D<float> ad, b, x;
  std::vector<double> dense;  // n x n, for the reference solution

  explicit Sys(int size) : n(size), dense(static_cast<size_t>(size) * size, 0.0) {
    alloc_int_1D(n, nzu, "nzu");
    alloc_int_2D(2, n, iu, "iu");
    alloc_float_2D(2, n, au, "au");
    alloc_float_1D(n, ad, "ad");
    alloc_float_1D(n, b, "b");
    alloc_float_1D(n, x, "tem");
  }
  double& a(int i, int j) { return dense[static_cast<size_t>(i) * n + j]; }
  void diag(int i, float v) {
    ad[i] = v;
    a(i, i) = v;
  }
  void upper(int i, int j, float v) {  // call in ascending j per row
    int k = nzu[i]++;
    iu[k][i] = j;
    au[k][i] = v;
    a(i, j) = a(j, i) = v;
  }
  SolveResult solve(std::vector<int>* progress = nullptr) {
    NodeSystem sys;
    sys.nzu = nzu;
    sys.iu = iu;
    sys.au = au;
    sys.ad = ad;
    IccgSolver iccg(n, sys);
    return iccg.solve(b, x, kIccgConvergedRatio, [progress](int p) {
      if (progress) progress->push_back(p);
    });
  }
  // Dense Cholesky solve in double precision.
  std::vector<double> reference() const {
    std::vector<double> L(dense);
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < j; ++k) L[j * n + j] -= L[j * n + k] * L[j * n + k];
      L[j * n + j] = std::sqrt(L[j * n + j]);
      for (int i = j + 1; i < n; ++i) {
        for (int k = 0; k < j; ++k) L[i * n + j] -= L[i * n + k] * L[j * n + k];
        L[i * n + j] /= L[j * n + j];
      }
    }
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) {
      double s = b[i];
      for (int k = 0; k < i; ++k) s -= L[i * n + k] * y[k];
      y[i] = s / L[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {
      double s = y[i];
      for (int k = i + 1; k < n; ++k) s -= L[k * n + i] * y[k];
      y[i] = s / L[i * n + i];
    }
    return y;
  }
};

// A node network on an nx x ny grid like the assembled ones: varying
// conductances between right and upper neighbours, surface conductance on the
// lower row (driven) and the upper row.
Sys network(int nx, int ny) {
  Sys s(nx * ny);
  // Diagonals are summed in double and rounded to float once at the end. Each link adds g to both
  // of its ends, so a row sums to its surface conductance alone, which keeps the matrix positive
  // definite.
  std::vector<double> diag(static_cast<size_t>(s.n), 0.0);
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int n = j * nx + i;
      if (i + 1 < nx) {
        // Lies between 0.3 and 1.0: node 1 gives 37 % 11 = 4, hence 0.3 + 0.7 * 0.4 = 0.58. The
        // right neighbour n + 1 is entered before the upper one n + nx to keep the columns
        // ascending.
        float g = 0.3f + 0.7f * static_cast<float>((n * 37) % 11) / 10.0f;
        s.upper(n, n + 1, -g);
        diag[n] += g;
        diag[n + 1] += g;
      }
      if (j + 1 < ny) {
        float g = 0.05f + 2.0f * static_cast<float>((n * 53) % 7) / 6.0f;
        s.upper(n, n + nx, -g);
        diag[n] += g;
        diag[n + nx] += g;
      }
    }
  for (int i = 0; i < nx; ++i) {
    diag[i] += 4.5;                   // indoor surface
    s.b[i] = 4.5f;                    // at unit temperature
    // Added rather than assigned, since with ny = 1 the lower and the upper row are the same
    // nodes.
    diag[(ny - 1) * nx + i] += 12.5;  // outdoor surface at 0
  }
  for (int n = 0; n < s.n; ++n) s.diag(n, static_cast<float>(diag[n]));
  return s;
}

TEST(Iccg, SolvesASymmetricNetworkLikeADenseCholesky) {
  Sys s = network(6, 5);
  std::vector<int32_t> nzu0(s.nzu.vec());
  std::vector<int32_t> iu0(s.iu.data(), s.iu.data() + 2 * s.n);
  std::vector<double> ref = s.reference();
  SolveResult r = s.solve();
  EXPECT_EQ(r.status, SolveStatus::Converged);
  EXPECT_GT(r.iterations, 0);
  EXPECT_LE(r.iterations, s.n + 10);
  EXPECT_LE(r.ratio, 1e-18);
  for (int i = 0; i < s.n; ++i) EXPECT_NEAR(s.x[i], ref[i], 2e-6) << "unknown " << i;
  // The node arrays are left as they were.
  EXPECT_EQ(s.nzu.vec(), nzu0);
  for (int i = 0; i < s.n; ++i)
    for (int k = 0; k < s.nzu[i]; ++k) EXPECT_EQ(s.iu[k][i], iu0[static_cast<size_t>(k) * s.n + i]);
}

// The solver written out plainly from its formulas: lists with counts, one
// unknown after the other, every sum in the order of the lists.
struct PlainIccg {
  SolveStatus status = SolveStatus::NotConverged;
  int iterations = 0;
  std::vector<float> x;

  explicit PlainIccg(const Sys& s) {
    const int n = s.n;
    std::vector<int> nzu(static_cast<size_t>(n)), iu(2 * static_cast<size_t>(n));
    std::vector<float> au(2 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      nzu[i] = s.nzu[i];
      for (int k = 0; k < 2; ++k) {
        iu[k * n + i] = s.iu[k][i];
        au[k * n + i] = s.au[k][i];
      }
    }
    std::vector<int> nzl(n, 0), il(2 * n, 0);
    std::vector<float> al(2 * n, 0), lf(2 * n, 0), uf(2 * n, 0), d(n, 0), r(n), p(n), z(n), q(n);
    x.assign(n, 0.0f);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < nzu[i]; ++k) {
        int j = iu[k * n + i];
        il[nzl[j] * n + j] = i;
        al[nzl[j] * n + j] = au[k * n + i];
        ++nzl[j];
      }
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < nzl[i]; ++k) {
        int c = il[k * n + i];
        lf[k * n + i] = al[k * n + i];
        for (int a = 0, b = 0; a < nzl[i] && b < nzl[c];) {
          int ti = il[a * n + i], tc = il[b * n + c];
          if (ti < tc) {
            ++a;
          } else if (tc < ti) {
            ++b;
          } else {
            lf[k * n + i] =
                static_cast<float>(lf[k * n + i] - static_cast<double>(d[ti]) * lf[b * n + c] * lf[a * n + i]);
            ++a;
            ++b;
          }
        }
      }
      double sum = 0;
      for (int k = 0; k < nzl[i]; ++k) sum += static_cast<double>(lf[k * n + i]) * lf[k * n + i] * d[il[k * n + i]];
      double piv = s.ad[i] - sum;
      if (std::fabs(piv) <= 1e-9) piv = 1e-9;
      d[i] = static_cast<float>(1.0 / piv);
    }
    std::fill(nzu.begin(), nzu.end(), 0);
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < nzl[j]; ++k) {
        int i = il[k * n + j];
        iu[nzu[i] * n + i] = j;
        uf[nzu[i] * n + i] = lf[k * n + j];
        ++nzu[i];
      }
    auto mul = [&](const std::vector<float>& v, std::vector<float>& y) {
      for (int i = 0; i < n; ++i) {
        double t = 0;
        for (int k = 0; k < nzl[i]; ++k) t += static_cast<double>(al[k * n + i]) * v[il[k * n + i]];
        t += static_cast<double>(s.ad[i]) * v[i];
        for (int k = 0; k < nzu[i]; ++k) t += static_cast<double>(au[k * n + i]) * v[iu[k * n + i]];
        y[i] = static_cast<float>(t);
      }
    };
    auto pre = [&](const std::vector<float>& v, std::vector<float>& w) {
      for (int i = 0; i < n; ++i) {
        double t = 0;
        for (int k = 0; k < nzl[i]; ++k) t += static_cast<double>(lf[k * n + i]) * w[il[k * n + i]];
        w[i] = static_cast<float>((v[i] - t) * d[i]);
      }
      for (int i = n - 1; i >= 0; --i) {
        double t = 0;
        for (int k = 0; k < nzu[i]; ++k) t += static_cast<double>(uf[k * n + i]) * w[iu[k * n + i]];
        w[i] = static_cast<float>(w[i] - static_cast<double>(d[i]) * t);
      }
    };
    auto dot = [&](const std::vector<float>& a, const std::vector<float>& b) {
      double t = 0;
      for (int i = 0; i < n; ++i) t += static_cast<double>(a[i]) * b[i];
      return t;
    };
    mul(x, q);
    for (int i = 0; i < n; ++i) r[i] = static_cast<float>(static_cast<double>(s.b[i]) - q[i]);
    pre(r, z);
    p = z;
    double rho = dot(r, z);
    std::vector<float> bv(s.b.vec());
    const double b0 = dot(bv, bv);
    for (int it = 1; it <= n + 10; ++it) {
      mul(p, q);
      double alpha = rho / dot(p, q);
      for (int i = 0; i < n; ++i) {
        x[i] = static_cast<float>(x[i] + alpha * p[i]);
        r[i] = static_cast<float>(r[i] - alpha * q[i]);
      }
      iterations = it;
      if (dot(r, r) / b0 <= 1e-18) {
        status = SolveStatus::Converged;
        return;
      }
      pre(r, z);
      double rho1 = dot(r, z);
      double beta = rho1 / rho;
      rho = rho1;
      for (int i = 0; i < n; ++i) p[i] = static_cast<float>(z[i] + beta * p[i]);
    }
  }
};

// A node network with holes: nodes only where `mask` has a '#', numbered row
// by row from the bottom, coupled to their right and upper neighbours when
// those exist. Rows fall apart into runs of different lengths, and runs above
// a hole have no neighbour below.
Sys network_with_holes(const std::vector<std::string>& mask_top_down) {
  const int ny = static_cast<int>(mask_top_down.size());
  const int nx = static_cast<int>(mask_top_down[0].size());
  // Positions outside the grid count as holes, so edge nodes need no special handling. The mask
  // lists the top row first while j counts from the bottom, hence ny - 1 - j. All rows must be as
  // long as the first.
  auto on = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < nx && j < ny &&
           mask_top_down[static_cast<size_t>(ny - 1 - j)][static_cast<size_t>(i)] == '#';
  };
  std::vector<int> num(static_cast<size_t>(nx * ny), -1);
  int n = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      if (on(i, j)) num[static_cast<size_t>(j * nx + i)] = n++;
  Sys s(n);
  std::vector<double> diag(static_cast<size_t>(n), 0.0);
  // A second pass is needed because a node couples to neighbours with higher numbers, which must
  // all be assigned first.
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (!on(i, j)) continue;
      int a = num[static_cast<size_t>(j * nx + i)];
      // Each pair is entered once, from its lower-numbered node. Calling it for the right
      // neighbour first keeps columns ascending, as any node in the row above has a higher number.
      auto couple = [&](int i2, int j2, float g) {
        if (!on(i2, j2)) return;
        int c = num[static_cast<size_t>(j2 * nx + i2)];
        s.upper(a, c, -g);
        diag[a] += g;
        diag[c] += g;
      };
      couple(i + 1, j, 0.2f + static_cast<float>((a * 29) % 13) / 4.0f);
      couple(i, j + 1, 0.1f + static_cast<float>((a * 17) % 5) / 3.0f);
      // Also true above a hole. Every vertical run of nodes has a bottom, so each separate island
      // gets a driven face and no part of the matrix is singular.
      if (!on(i, j - 1)) {  // an indoor face below
        diag[a] += 3.0;
        s.b[a] = 3.0f;
      }
      if (!on(i, j + 1)) diag[a] += 20.0;  // an outdoor face above
    }
  for (int a = 0; a < n; ++a) s.diag(a, static_cast<float>(diag[a]));
  return s;
}

TEST(Iccg, GivesTheIteratesOfThePlainFormulasExactly) {
  struct Case {
    const char* name;
    std::vector<std::string> mask;
  };
  const Case cases[] = {
      {"full grid", {"##########", "##########", "##########", "##########", "##########", "##########"}},
      {"holes and ragged rows",
       {"####  ######", "#### ### ###", "  ##########", "###  ####  #", "############", "#  #########",
        "############"}},
      {"single row", {"################"}},
      {"single column", {"#", "#", "#", "#", "#", "#", "#"}},
      {"separate islands", {"###   ###", "###   ###", "###   ###"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sys s = network_with_holes(c.mask);
    PlainIccg plain(s);
    ASSERT_EQ(plain.status, SolveStatus::Converged);
    SolveResult r = s.solve();
    EXPECT_EQ(r.status, plain.status);
    EXPECT_EQ(r.iterations, plain.iterations);
    for (int i = 0; i < s.n; ++i) ASSERT_EQ(s.x[i], plain.x[static_cast<size_t>(i)]) << "unknown " << i;
  }
}

TEST(Iccg, StartsFromZeroWhateverTheSolutionVectorHeld) {
  Sys s = network(4, 3);
  SolveResult first = s.solve();
  std::vector<float> x1(s.x.vec());
  for (int i = 0; i < s.n; ++i) s.x[i] = 1e6f;
  SolveResult second = s.solve();
  EXPECT_EQ(second.iterations, first.iterations);
  EXPECT_EQ(s.x.vec(), x1);
}

// The node arrays of a Sys, with the surface conductances that the conserving
// solves add to the couplings.
NodeSystem node_system(const Sys& s, const std::vector<float>& qs) {
  NodeSystem sys;
  sys.nzu = s.nzu;
  sys.iu = s.iu;
  sys.au = s.au;
  sys.ad = s.ad;
  alloc_float_1D(s.n, sys.qs, "qs");
  for (int i = 0; i < s.n; ++i) sys.qs[i] = qs[static_cast<size_t>(i)];
  return sys;
}

struct ReuseStep {
  bool conserving;
  std::vector<float> rhs;
};

struct ReuseCase {
  const char* name;
  Sys sys;
  std::vector<float> qs;
  std::vector<ReuseStep> steps;
};

// One solver, set up once, serves every solve of a calculation: each of them
// gives, bit for bit, what a solver set up for it alone gives, whatever the
// solves before it left in the work storage.
TEST(IccgSolverReuse, EverySolveIsThatOfAFreshSolver) {
  Sys grid = network(5, 4);
  std::vector<float> grid_qs(static_cast<size_t>(grid.n), 0.0f);
  for (int i = 0; i < 5; ++i) {
    grid_qs[static_cast<size_t>(i)] = 4.5f;           // indoor surface
    grid_qs[static_cast<size_t>(3 * 5 + i)] = 12.5f;  // outdoor surface
  }
  std::vector<float> residual(static_cast<size_t>(grid.n));
  for (int i = 0; i < grid.n; ++i) residual[static_cast<size_t>(i)] = 1e-4f * static_cast<float>((i * 7) % 5 - 2);
  // Singular: the second pivot takes the floor and p·Ap is 0 for b = (1, 1),
  // so that solve breaks down and leaves no finite number in its vectors;
  // b = (1, −1) is consistent and solved.
  Sys singular(2);
  singular.diag(0, 1.0f);
  singular.upper(0, 1, -1.0f);
  singular.diag(1, 1.0f);
  const ReuseCase cases[] = {
      {"solve, corrections, solve",
       grid,
       grid_qs,
       {{false, grid.b.vec()}, {true, residual}, {true, grid.b.vec()}, {false, grid.b.vec()}}},
      {"after a breakdown", singular, {0.0f, 0.0f}, {{false, {1.0f, 1.0f}}, {false, {1.0f, -1.0f}}}},
  };
  for (const ReuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NodeSystem sys = node_system(c.sys, c.qs);
    IccgSolver kept(c.sys.n, sys);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      SCOPED_TRACE("solve " + std::to_string(k));
      const ReuseStep& step = c.steps[k];
      Array1D<float> rhs, x, x_fresh;
      rhs.vec() = step.rhs;
      alloc_float_1D(c.sys.n, x, "x");
      alloc_float_1D(c.sys.n, x_fresh, "x");
      IccgSolver fresh(c.sys.n, sys);
      const SolveResult a = step.conserving ? kept.solve_conserving(rhs, x, 1e-12) : kept.solve(rhs, x, 1e-18);
      const SolveResult b =
          step.conserving ? fresh.solve_conserving(rhs, x_fresh, 1e-12) : fresh.solve(rhs, x_fresh, 1e-18);
      EXPECT_EQ(a.status, b.status);
      EXPECT_EQ(a.iterations, b.iterations);
      for (int i = 0; i < c.sys.n; ++i)
        ASSERT_EQ(std::memcmp(&x[i], &x_fresh[i], sizeof(float)), 0)
            << "unknown " << i << ": " << x[i] << " against " << x_fresh[i];
    }
  }
  // The first solve of the singular case is the breakdown it is meant to be.
  const NodeSystem sys = node_system(singular, {0.0f, 0.0f});
  Array1D<float> rhs, x;
  rhs.vec() = {1.0f, 1.0f};
  alloc_float_1D(2, x, "x");
  EXPECT_EQ(IccgSolver(2, sys).solve(rhs, x, 1e-18).status, SolveStatus::Breakdown);
}

// The conserving solve replaces the stored diagonal by qs plus the sum of
// the couplings: on a network whose float diagonal holds a rest, it solves
// the system without that rest, which the stored solve does not.
TEST(IccgSolverReuse, ConservingSolveUsesTheSurfaceConductancesAndTheCouplings) {
  Sys s(3);                        // a chain of three nodes, indoor surface on node 0, outdoor on node 2
  s.diag(0, 2.0f + 1.0f + 0.25f);  // qs 2, coupling 1, a rest of 0.25 that the conserving system drops
  s.upper(0, 1, -1.0f);
  s.diag(1, 1.0f + 1.0f);
  s.upper(1, 2, -1.0f);
  s.diag(2, 1.0f + 2.0f);
  const NodeSystem sys = node_system(s, {2.0f, 0.0f, 2.0f});
  Array1D<float> rhs, x;
  rhs.vec() = {2.0f, 0.0f, 0.0f};  // indoor air at 1
  alloc_float_1D(3, x, "x");
  IccgSolver iccg(3, sys);
  ASSERT_EQ(iccg.solve_conserving(rhs, x, 1e-12).status, SolveStatus::Converged);
  // Resistances in series 1/2 + 1 + 1 + 1/2 = 3: the flow is 1/3.
  EXPECT_NEAR(x[0], 1.0 - 1.0 / 6.0, 1e-6);
  EXPECT_NEAR(x[1], 1.0 - 1.0 / 6.0 - 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(x[2], 1.0 / 6.0, 1e-6);
  ASSERT_EQ(iccg.solve(rhs, x, 1e-12).status, SolveStatus::Converged);
  EXPECT_LT(x[0], 1.0 - 1.0 / 6.0 - 1e-3);  // the rest takes heat out of node 0
  // Without surface conductances the conserving solve is refused.
  NodeSystem bare = node_system(s, {0.0f, 0.0f, 0.0f});
  bare.qs = Array1D<float>();
  IccgSolver no_qs(3, bare);
  EXPECT_THROW(no_qs.solve_conserving(rhs, x, 1e-12), std::invalid_argument);
}

// 4x4 grid matrix shifted to be indefinite (eigenvalues -1, 1, 1, 3): the
// iteration never settles and stops after n + 10 = 14 iterations, reporting
// progress after each of them.
TEST(Iccg, StopsAfterNPlusTenIterations) {
  Sys s(4);
  s.diag(0, 1.0f);
  s.upper(0, 1, -1.0f);
  s.upper(0, 2, -1.0f);
  s.diag(1, 1.0f);
  s.upper(1, 3, -1.0f);
  s.diag(2, 1.0f);
  s.upper(2, 3, -1.0f);
  s.diag(3, 1.0f);
  for (int i = 0; i < 4; ++i) s.b[i] = 1.0f;
  std::vector<int> progress;
  SolveResult r = s.solve(&progress);
  EXPECT_EQ(r.status, SolveStatus::NotConverged);
  EXPECT_EQ(r.iterations, 14);
  EXPECT_EQ(progress.size(), 14u);
  EXPECT_GT(r.ratio, 1e-18);
}

TEST(Iccg, ProgressIsReportedForEveryIterationButTheConvergedOne) {
  Sys s = network(5, 4);
  std::vector<int> progress;
  SolveResult r = s.solve(&progress);
  ASSERT_EQ(r.status, SolveStatus::Converged);
  EXPECT_EQ(static_cast<int>(progress.size()), r.iterations - 1);
  for (int p : progress) {
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 100);
  }
}

// With the exact factor of a 2x2 matrix the first step solves the system; a
// negative pivot (1 - 2·2/1 = -3) must stay as it is for that to happen.
TEST(Iccg, NegativePivotAboveTheFloorStaysNegative) {
  Sys s(2);
  s.diag(0, 1.0f);
  s.upper(0, 1, 2.0f);
  s.diag(1, 1.0f);
  s.b[0] = 3.0f;
  s.b[1] = 3.0f;
  SolveResult r = s.solve();
  EXPECT_EQ(r.status, SolveStatus::Converged);
  EXPECT_EQ(r.iterations, 1);
  EXPECT_NEAR(s.x[0], 1.0f, 1e-6);
  EXPECT_NEAR(s.x[1], 1.0f, 1e-6);
}

// A vanishing pivot is replaced by the floor instead of dividing by zero; the
// singular but consistent system is still solved.
TEST(Iccg, VanishingPivotTakesTheFloor) {
  Sys s(2);
  s.diag(0, 1.0f);
  s.upper(0, 1, 1.0f);
  s.diag(1, 1.0f);
  s.b[0] = 2.0f;
  s.b[1] = 2.0f;
  SolveResult r = s.solve();
  EXPECT_EQ(r.status, SolveStatus::Converged);
  EXPECT_TRUE(std::isfinite(s.x[0]) && std::isfinite(s.x[1]));
  EXPECT_NEAR(s.x[0] + s.x[1], 2.0f, 1e-5);
}

TEST(Iccg, ZeroRightHandSideIsNotConvergedAndDividesByNothing) {
  Sys s = network(3, 3);
  for (int i = 0; i < s.n; ++i) s.b[i] = 0.0f;
  std::vector<int> progress;
  SolveResult r = s.solve(&progress);
  EXPECT_EQ(r.status, SolveStatus::ZeroRhs);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_TRUE(progress.empty());
  for (int i = 0; i < s.n; ++i) EXPECT_EQ(s.x[i], 0.0f);
}

TEST(Iccg, NoUnknownsIsAZeroRightHandSide) {
  Sys s(0);
  SolveResult r = s.solve();
  EXPECT_EQ(r.status, SolveStatus::ZeroRhs);
}

struct BadStructure {
  const char* name;
  int row, count, col0, col1;
};

class IccgStructure : public ::testing::TestWithParam<BadStructure> {};

TEST_P(IccgStructure, IsRefusedWithAMessage) {
  const BadStructure& c = GetParam();
  Sys s(4);
  for (int i = 0; i < 4; ++i) {
    s.diag(i, 4.0f);
    s.b[i] = 1.0f;
  }
  // Writes the pattern directly instead of through upper(), which could not produce these counts
  // and columns in a controlled way. col1 matters only when count is at least 2.
  s.nzu[c.row] = c.count;
  s.iu[0][c.row] = c.col0;
  s.iu[1][c.row] = c.col1;
  EXPECT_THROW(s.solve(), std::invalid_argument);
}

// Each case breaks one rule for n = 4: column 4 is the first index past the end, and ThreeEntries
// has valid columns but a count above the two slots. The names become test names, so they must be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Iccg, IccgStructure,
                         ::testing::Values(BadStructure{"ColumnBelowTheDiagonal", 2, 1, 1, 0},
                                           BadStructure{"ColumnOnTheDiagonal", 1, 1, 1, 0},
                                           BadStructure{"ColumnPastTheLastUnknown", 1, 1, 4, 0},
                                           BadStructure{"DescendingColumns", 0, 2, 3, 2},
                                           BadStructure{"ThreeEntries", 0, 3, 1, 2}),
                         [](const ::testing::TestParamInfo<BadStructure>& i) { return std::string(i.param.name); });

TEST(Iccg, MoreThanTwoLowerEntriesInARowAreRefused) {
  Sys s(4);
  for (int i = 0; i < 4; ++i) {
    s.diag(i, 4.0f);
    s.b[i] = 1.0f;
  }
  // Every upper row is valid by itself with one entry; only the transpose fails, as row 3 would
  // need three lower entries.
  s.upper(0, 3, -1.0f);
  s.upper(1, 3, -1.0f);
  s.upper(2, 3, -1.0f);
  EXPECT_THROW(s.solve(), std::invalid_argument);
}

struct ProgressCase {
  const char* name;
  double ratio;
  int position;
};

class IccgProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(IccgProgress, Position) {
  EXPECT_EQ(iccg_progress(GetParam().ratio), GetParam().position);
}

// The position is the share of fifteen decades covered, cut to a whole percentage: 0.1 gives 100 /
// 15 = 6.67, hence 6, and 10^-7.5 gives 50. Results stay within 0 to 100; NaN and infinity give 0,
// a zero ratio 100.
INSTANTIATE_TEST_SUITE_P(Iccg, IccgProgress,
                         ::testing::Values(ProgressCase{"RatioAboveOne", 4.0, 0}, ProgressCase{"RatioOne", 1.0, 0},
                                           ProgressCase{"OneDecade", 0.1, 6},
                                           ProgressCase{"HalfWay", std::pow(10.0, -7.5), 50},
                                           ProgressCase{"FifteenDecades", 1e-15, 100},
                                           ProgressCase{"BeyondFifteenDecades", 1e-17, 100},
                                           ProgressCase{"Zero", 0.0, 100}, ProgressCase{"NotANumber", std::nan(""), 0},
                                           ProgressCase{"Infinite", INFINITY, 0}),
                         [](const ::testing::TestParamInfo<ProgressCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace qz1
