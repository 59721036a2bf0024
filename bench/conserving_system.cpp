/*
 * Couplings assembled in floats become a symmetric double matrix, which is solved directly to give
 * a reference for other solutions. conserving_system fills the compressed columns, direct_solve
 * lends those arrays to CHOLMOD and copies the solution out, and the residual and difference
 * functions judge a vector in either precision. Since only the upper triangle is held, code that
 * walks the columns must apply an off-diagonal entry twice.
 */
#include "conserving_system.h"

#include <suitesparse/cholmod.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace qz1::bench {

namespace {

// CPU time of the whole process, summed over its threads, so an interval can exceed the elapsed
// time when the factorisation runs in parallel.
double cpu_now() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Starts from r = b and subtracts A·x column by column. The entry (i, j) also stands for (j, i),
// hence the second subtraction, which the diagonal must not get. A zero right-hand side gives 0
// whatever x is, to avoid the division.
template <class T>
double residual_of(const ConservingSystem& a, const T* x) {
  std::vector<double> r(a.b);
  for (int j = 0; j < a.n; ++j) {
    const double xj = x[j];
    for (int k = a.colp[static_cast<size_t>(j)]; k < a.colp[static_cast<size_t>(j) + 1]; ++k) {
      const int i = a.rowi[static_cast<size_t>(k)];
      const double v = a.val[static_cast<size_t>(k)];
      r[static_cast<size_t>(i)] -= v * xj;
      if (i != j) r[static_cast<size_t>(j)] -= v * static_cast<double>(x[i]);
    }
  }
  double rr = 0.0;
  for (double v : r) rr += v * v;
  return a.b_norm > 0.0 ? std::sqrt(rr) / a.b_norm : 0.0;
}

// The length of ref sets how many values are compared, so x must hold at least that many.
template <class T>
double difference_of(const T* x, const std::vector<double>& ref) {
  double d = 0.0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const double e = std::fabs(static_cast<double>(x[i]) - ref[i]);
    if (!(e <= d)) d = e;  // a NaN wins
  }
  return d;
}

const char* ordering_name(int ordering) {
  switch (ordering) {
    case CHOLMOD_NATURAL:
      return "natural";
    case CHOLMOD_GIVEN:
      return "given";
    case CHOLMOD_AMD:
      return "AMD";
    case CHOLMOD_METIS:
      return "METIS";
    case CHOLMOD_NESDIS:
      return "NESDIS";
    case CHOLMOD_COLAMD:
      return "COLAMD";
    case CHOLMOD_POSTORDERED:
      return "postordered";
  }
  return "?";
}

}  // namespace

// Two passes: the first sums the diagonals and counts the entries per column, the second places
// them. For two nodes with qs = {1, 0} and one coupling au = −3, the diagonals become {4, 3}, colp
// {0, 1, 3}, rowi {0, 0, 1} and val {4, −3, 3}. Each row of the full matrix then sums to its qs.
ConservingSystem conserving_system(const BenchSystem& s) {
  const NodeSystem& sys = s.sys;
  ConservingSystem a;
  const int n = a.n = s.n;
  std::vector<double> diag(static_cast<size_t>(n));
  // Starts at 1 because every column holds its diagonal even when no coupling ends there.
  std::vector<int> count(static_cast<size_t>(n), 1);
  for (int i = 0; i < n; ++i) diag[static_cast<size_t>(i)] = sys.qs[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      // Widened before it is summed, so that the diagonal is not rounded to a float.
      const double c = -static_cast<double>(sys.au[k][i]);
      diag[static_cast<size_t>(i)] += c;
      diag[static_cast<size_t>(j)] += c;
      ++count[static_cast<size_t>(j)];
    }
  }
  a.colp.assign(static_cast<size_t>(n) + 1, 0);
  for (int j = 0; j < n; ++j)
    a.colp[static_cast<size_t>(j) + 1] = a.colp[static_cast<size_t>(j)] + count[static_cast<size_t>(j)];
  a.rowi.resize(static_cast<size_t>(a.colp.back()));
  a.val.resize(a.rowi.size());
  // The next free slot of each column; a copy, because colp must keep the column starts.
  std::vector<int> next(a.colp.begin(), a.colp.end() - 1);
  // Row i's entries go to their columns in ascending i; column i gets its
  // diagonal when row i comes, after every row above it.
  for (int i = 0; i < n; ++i) {
    int& d = next[static_cast<size_t>(i)];
    a.rowi[static_cast<size_t>(d)] = i;
    a.val[static_cast<size_t>(d++)] = diag[static_cast<size_t>(i)];
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      int& e = next[static_cast<size_t>(j)];
      a.rowi[static_cast<size_t>(e)] = i;
      a.val[static_cast<size_t>(e++)] = sys.au[k][i];
    }
  }
  a.b.resize(static_cast<size_t>(n));
  double bb = 0.0;
  for (int i = 0; i < n; ++i) {
    a.b[static_cast<size_t>(i)] = sys.b[i];
    bb += a.b[static_cast<size_t>(i)] * a.b[static_cast<size_t>(i)];
  }
  a.b_norm = std::sqrt(bb);
  return a;
}

double relative_residual(const ConservingSystem& a, const float* x) {
  return residual_of(a, x);
}
double relative_residual(const ConservingSystem& a, const double* x) {
  return residual_of(a, x);
}
double max_difference(const float* x, const std::vector<double>& ref) {
  return difference_of(x, ref);
}
double max_difference(const double* x, const std::vector<double>& ref) {
  return difference_of(x, ref);
}

// x is assigned only on success; after a failure it keeps its old content and the outcome carries
// the error text. The times of the steps that ran are filled in either way.
DirectOutcome direct_solve(const ConservingSystem& a, std::vector<double>& x) {
  DirectOutcome out;
  cholmod_common c;
  cholmod_start(&c);
  c.supernodal = CHOLMOD_SUPERNODAL;
  c.print = 0;
  // A view of the vectors of `a`, without a copy. The vectors keep the ownership, so this header
  // must not be passed to CHOLMOD's free functions, and `a` must outlive the calls below.
  cholmod_sparse m{};
  m.nrow = m.ncol = static_cast<size_t>(a.n);
  m.nzmax = a.val.size();
  m.p = const_cast<int*>(a.colp.data());
  m.i = const_cast<int*>(a.rowi.data());
  m.x = const_cast<double*>(a.val.data());
  m.stype = 1;  // upper triangle stored
  m.itype = CHOLMOD_INT;
  m.xtype = CHOLMOD_REAL;
  m.dtype = CHOLMOD_DOUBLE;
  // conserving_system fills each column in ascending row order and without gaps, which this flag
  // and the next one promise to CHOLMOD.
  m.sorted = 1;
  m.packed = 1;
  cholmod_dense rhs{};
  rhs.nrow = rhs.d = static_cast<size_t>(a.n);
  rhs.ncol = 1;
  rhs.nzmax = static_cast<size_t>(a.n);
  rhs.x = const_cast<double*>(a.b.data());
  rhs.xtype = CHOLMOD_REAL;
  rhs.dtype = CHOLMOD_DOUBLE;

  double t0 = cpu_now();
  cholmod_factor* l = cholmod_analyze(&m, &c);
  double t1 = cpu_now();
  out.analyze_s = t1 - t0;
  if (!l) {
    out.error = "cholmod_analyze failed (status " + std::to_string(c.status) + ")";
  } else {
    // The index of the chosen method is set by the analysis, so it can be read only after it.
    out.ordering = ordering_name(c.method[c.selected].ordering);
    const int factored = cholmod_factorize(&m, l, &c);
    double t2 = cpu_now();
    out.factorize_s = t2 - t1;
    // A matrix that is not positive definite still makes the call return true and shows only in
    // the status, so both are tested.
    if (!factored || c.status != CHOLMOD_OK) {
      out.error = "cholmod_factorize failed (status " + std::to_string(c.status) + ")";
    } else {
      out.factor_entries = c.lnz;
      cholmod_dense* sol = cholmod_solve(CHOLMOD_A, l, &rhs, &c);
      out.solve_s = cpu_now() - t2;
      if (!sol) {
        out.error = "cholmod_solve failed";
      } else {
        // The solution belongs to CHOLMOD, so it is copied before it is freed.
        const double* v = static_cast<const double*>(sol->x);
        x.assign(v, v + a.n);
        cholmod_free_dense(&sol, &c);
        out.ok = true;
      }
    }
    // Reached after a failed factorisation or solve too; the factor has to go before
    // cholmod_finish closes the workspace.
    cholmod_free_factor(&l, &c);
  }
  cholmod_finish(&c);
  return out;
}

}  // namespace qz1::bench
