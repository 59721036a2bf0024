#include "solver/iccg.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "solver/mesh.h"

namespace qz1 {

namespace {

// Entries per row and triangle.
constexpr int kSlots = 2;

// Work storage of one system, created zero-filled with its solver.
//
// Two-entry lists are stored as two flat columns: list[k * n + i] is entry k
// of row i. The iteration works on padded copies in which a missing entry has
// the value 0, so every row has the same number of terms and the loops need no
// per-row branching. A zero product added to a 64-bit sum leaves its value
// unchanged, so the results are those of the plain lists.
//
// The triangular sweeps are recurrences: row i of the forward sweep needs
// z[i-1] (the left neighbour, the last lower entry when present) and row i of
// the backward sweep needs z[i+1] (the right neighbour, the first upper entry
// when present). Those entries are kept apart (`near`) and their z value is
// carried in a register; the other entries (`far`, the lower and upper
// neighbours) are summed first. Adding the near term last (forward) or first
// (backward) is the order of the ascending lists. Padded far entries point at
// the unknown the sweep computes first (0 forward, n-1 backward).
//
// A run of unknowns chained by near terms is a segment: one row of nodes of
// the mesh. Each sweep works on two segments at once, the second one waiting
// only where it needs a value of the first that is not there yet, so the two
// recurrences overlap. Every unknown is still computed from the same values
// with the same operations.
struct Work {
  std::vector<int32_t> nzl, il;     // lower pattern
  std::vector<float> al, lf, uf;    // lower values, factor (lower, upper)
  std::vector<int32_t> lcol, ucol;  // padded lower / upper columns (product)
  std::vector<float> aval, uval;    // padded lower / upper matrix values
  std::vector<int32_t> fcol, bcol;  // padded far columns, forward / backward
  std::vector<float> fval, bval;    // padded far factor values
  std::vector<float> fnear, bnear;  // factor value of the left / right neighbour, or 0
  std::vector<int32_t> fseg, bseg;  // segment starts, forward (ascending) / backward (descending)
  std::vector<float> dinv, r, p, z, q;

  explicit Work(size_t n) {
    try {
      const size_t m = kSlots * n;
      nzl.assign(n, 0);
      il.assign(m, 0);
      al.assign(m, 0.0f);
      lf.assign(m, 0.0f);
      uf.assign(m, 0.0f);
      lcol.assign(m, 0);
      ucol.assign(m, 0);
      aval.assign(m, 0.0f);
      uval.assign(m, 0.0f);
      fcol.assign(m, 0);
      bcol.assign(m, 0);
      fval.assign(m, 0.0f);
      bval.assign(m, 0.0f);
      fnear.assign(n, 0.0f);
      bnear.assign(n, 0.0f);
      fseg.reserve(n + 1);
      bseg.reserve(n + 1);
      dinv.assign(n, 0.0f);
      r.assign(n, 0.0f);
      p.assign(n, 0.0f);
      z.assign(n, 0.0f);
      q.assign(n, 0.0f);
    } catch (const std::bad_alloc&) {
      out_of_memory_stop();
    } catch (const std::length_error&) {
      out_of_memory_stop();
    }
  }
};

[[noreturn]] void bad_structure(const std::string& what) {
  throw std::invalid_argument("IccgSolver: " + what);
}

// The arrays the iteration reads.
struct Iter {
  int n;
  const int32_t *lc0, *lc1, *uc0, *uc1;  // A·v
  const float *la0, *la1, *ad, *ua0, *ua1;
  const int32_t *fc0, *fc1, *bc0, *bc1;  // M⁻¹·v
  const float *fv0, *fv1, *fnear, *bv0, *bv1, *bnear, *dinv;
  const int32_t* fseg;  // forward segments: [fseg[k], fseg[k+1]), k < nfseg
  int nfseg;
  const int32_t* bseg;  // backward segments: (bseg[k+1], bseg[k]] descending, k < nbseg
  int nbseg;
};

// y = A·v: per row, the lower entries, the diagonal, then the upper entries,
// summed in 64 bits. Returns v·y (summed in ascending order).
inline double multiply(const Iter& s, const float* __restrict v, float* __restrict y) {
  double vy = 0.0;
  for (int i = 0; i < s.n; ++i) {
    double t = 0.0;
    t += static_cast<double>(s.la0[i]) * v[s.lc0[i]];
    t += static_cast<double>(s.la1[i]) * v[s.lc1[i]];
    t += static_cast<double>(s.ad[i]) * v[i];
    t += static_cast<double>(s.ua0[i]) * v[s.uc0[i]];
    t += static_cast<double>(s.ua1[i]) * v[s.uc1[i]];
    float yi = static_cast<float>(t);
    y[i] = yi;
    vy += static_cast<double>(v[i]) * yi;  // v·y
  }
  return vy;
}

// y = A·v for the system whose diagonal is the surface conductance qs plus the
// sum of the couplings, formed in 64 bits and never stored: row i is
// qs_i·v_i + Σ a_ij·(v_j − v_i), so the conduction part moves heat between
// the unknowns and creates none. Returns v·y.
inline double multiply_conserving(const Iter& s, const float* __restrict qs, const float* __restrict v,
                                  float* __restrict y) {
  double vy = 0.0;
  for (int i = 0; i < s.n; ++i) {
    const double vi = v[i];
    double t = static_cast<double>(qs[i]) * vi;
    t += static_cast<double>(s.la0[i]) * (static_cast<double>(v[s.lc0[i]]) - vi);
    t += static_cast<double>(s.la1[i]) * (static_cast<double>(v[s.lc1[i]]) - vi);
    t += static_cast<double>(s.ua0[i]) * (static_cast<double>(v[s.uc0[i]]) - vi);
    t += static_cast<double>(s.ua1[i]) * (static_cast<double>(v[s.uc1[i]]) - vi);
    float yi = static_cast<float>(t);
    y[i] = yi;
    vy += vi * yi;
  }
  return vy;
}

// Row i of the forward half of z = M⁻¹·v: z[i] = (v[i] − Σ lf·z) / d, the
// sum in 64 bits over the far entries, then the left neighbour (zprev).
inline float forward_row(const Iter& s, int i, double vi, double zprev, const float* __restrict z) {
  double far = 0.0;
  far += static_cast<double>(s.fv0[i]) * z[s.fc0[i]];
  far += static_cast<double>(s.fv1[i]) * z[s.fc1[i]];
  double sum = far + static_cast<double>(s.fnear[i]) * zprev;
  return static_cast<float>((vi - sum) * s.dinv[i]);
}

// Row i of the backward half: z[i] = z[i] − (Σ uf·z) / d over the right
// neighbour (znext), then the far entries.
inline float backward_row(const Iter& s, int i, double znext, const float* __restrict z) {
  double far = 0.0;
  far += static_cast<double>(s.bv0[i]) * z[s.bc0[i]];
  far += static_cast<double>(s.bv1[i]) * z[s.bc1[i]];
  double sum = static_cast<double>(s.bnear[i]) * znext + far;
  return static_cast<float>(static_cast<double>(z[i]) - static_cast<double>(s.dinv[i]) * sum);
}

// Whether row i of the forward sweep needs a value of [lo, hi) (a segment
// still being computed).
inline bool forward_waits(const Iter& s, int i, int lo, int hi) {
  int c0 = s.fc0[i], c1 = s.fc1[i];
  return (c0 >= lo && c0 < hi) || (c1 >= lo && c1 < hi);
}
// Whether row i of the backward sweep needs a value of [lo, hi].
inline bool backward_waits(const Iter& s, int i, int lo, int hi) {
  int c0 = s.bc0[i], c1 = s.bc1[i];
  return (c0 >= lo && c0 <= hi) || (c1 >= lo && c1 <= hi);
}

// The forward sweep over all unknowns, in pairs of segments. `row(i)` is
// called for every unknown in ascending order before its z is formed (the
// caller may update r[i] there and accumulate what needs the ascending order)
// and returns r[i]. Segment 0 is swept alone; then for k = 1, 3, 5, ...
// segment k is visited by `row` first, and its sweep, which reads the r that
// `row` left, runs alongside that of segment k + 1. (`r` may be written by
// `row`, so it is not a restricted pointer.)
template <class Row>
inline void forward_sweep(const Iter& s, const float* r, float* z, Row row) {
  auto fz = [&](int i, double vi, double& zc) {
    float zi = forward_row(s, i, vi, zc, z);
    z[i] = zi;
    zc = zi;
  };
  if (s.nfseg == 0) return;
  double zl = 0.0;
  for (int i = s.fseg[0]; i < s.fseg[1]; ++i) fz(i, row(i), zl);
  for (int k = 1; k < s.nfseg; k += 2) {
    const int t0 = s.fseg[k], t1 = s.fseg[k + 1];
    for (int i = t0; i < t1; ++i) row(i);
    int tp = t0;
    double zt = 0.0;
    if (k + 1 < s.nfseg) {
      zl = 0.0;
      for (int i = s.fseg[k + 1]; i < s.fseg[k + 2]; ++i) {
        while (tp < t1 && forward_waits(s, i, tp, t1)) {
          fz(tp, r[tp], zt);
          ++tp;
        }
        fz(i, row(i), zl);
        if (tp < t1) {
          fz(tp, r[tp], zt);
          ++tp;
        }
      }
    }
    for (; tp < t1; ++tp) fz(tp, r[tp], zt);
  }
}

// The backward sweep, in pairs of segments from the last unknown down.
inline void backward_sweep(const Iter& s, float* __restrict z) {
  auto bz = [&](int i, double& zc) {
    float zi = backward_row(s, i, zc, z);
    z[i] = zi;
    zc = zi;
  };
  if (s.nbseg == 0) return;
  double zl = 0.0;
  for (int i = s.bseg[0]; i > s.bseg[1]; --i) bz(i, zl);
  for (int k = 1; k < s.nbseg; k += 2) {
    const int t1 = s.bseg[k], t0 = s.bseg[k + 1];  // (t0, t1] descending
    int tp = t1;
    double zt = 0.0;
    if (k + 1 < s.nbseg) {
      zl = 0.0;
      for (int i = s.bseg[k + 1]; i > s.bseg[k + 2]; --i) {
        while (tp > t0 && backward_waits(s, i, t0 + 1, tp)) {
          bz(tp, zt);
          --tp;
        }
        bz(i, zl);
        if (tp > t0) {
          bz(tp, zt);
          --tp;
        }
      }
    }
    for (; tp > t0; --tp) bz(tp, zt);
  }
}

// z = M⁻¹·v, both halves.
inline void precondition(const Iter& s, const float* __restrict v, float* __restrict z) {
  forward_sweep(s, v, z, [v](int i) { return v[i]; });
  backward_sweep(s, z);
}

inline double dot(int n, const float* __restrict a, const float* __restrict b) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += static_cast<double>(a[i]) * b[i];
  return s;
}

}  // namespace

int iccg_progress(double ratio) {
  if (!(ratio < 1.0)) return 0;  // also a ratio that is not a number
  double v = -std::log10(ratio) / 15.0 * 100.0;
  if (v < 0.0) v = 0.0;
  if (v >= 100.0) v = 100.0;
  return static_cast<int>(v);
}

// The factor and the work vectors of one system, kept from the setup to the
// last solve. The factorisation's own lists (the lower pattern and values,
// the factor before it is padded) go once the padded copies are made.
struct IccgSolver::Factor {
  Work w;
  Iter s{};
  explicit Factor(size_t n) : w(n) {}
};

namespace {

template <class T>
void release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}

}  // namespace

IccgSolver::IccgSolver(int n, const NodeSystem& sys) : n_(n), sys_(sys) {
  const Array1D<int32_t>& nzu = sys.nzu;
  const Array2D<int32_t>& iu = sys.iu;
  const Array2D<float>& au = sys.au;
  const Array1D<float>& ad = sys.ad;
  // ---- the structure must be what the factorisation can hold ----
  if (n < 0) bad_structure("negative number of unknowns");
  if (nzu.size() < n || ad.size() < n) bad_structure("vectors shorter than " + std::to_string(n));
  if (n > 0 && (iu.cols() < kSlots || au.cols() < kSlots || iu.rows() < n || au.rows() < n))
    bad_structure("upper entry tables smaller than " + std::to_string(kSlots) + " x " + std::to_string(n));
  for (int i = 0; i < n; ++i) {
    if (nzu[i] < 0 || nzu[i] > kSlots)
      bad_structure("row " + std::to_string(i) + " has " + std::to_string(nzu[i]) + " upper entries");
    for (int k = 0; k < nzu[i]; ++k) {
      int c = iu[k][i];
      int lo = k == 0 ? i : iu[k - 1][i];
      if (c <= lo || c >= n) bad_structure("row " + std::to_string(i) + " has the upper column " + std::to_string(c));
    }
  }

  const size_t un = static_cast<size_t>(n);
  f_ = std::make_unique<Factor>(un);
  Work& w = f_->w;
  auto L = [&](std::vector<int32_t>& v, int k) { return v.data() + static_cast<size_t>(k) * un; };
  auto F = [&](std::vector<float>& v, int k) { return v.data() + static_cast<size_t>(k) * un; };

  // ---- lower part by transposition (ascending columns) ----
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < nzu[i]; ++k) {
      int j = iu[k][i];
      int t = w.nzl[j];
      if (t >= kSlots) bad_structure("row " + std::to_string(j) + " has more than 2 lower entries");
      L(w.il, t)[j] = i;
      F(w.al, t)[j] = au[k][i];
      w.nzl[j] = t + 1;
    }
  }

  // ---- incomplete factorisation, no fill-in ----
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < w.nzl[i]; ++k) {
      int c = L(w.il, k)[i];
      float v = F(w.al, k)[i];
      // Subtract the products of the columns t < c that rows i and c share.
      int a = 0, bb = 0;
      while (a < w.nzl[i] && bb < w.nzl[c]) {
        int ti = L(w.il, a)[i];
        int tc = L(w.il, bb)[c];
        if (ti < tc) {
          ++a;
        } else if (tc < ti) {
          ++bb;
        } else {
          // lf(i,c) −= lf(c,t)·lf(i,t)/d(t)
          v = static_cast<float>(static_cast<double>(v) -
                                 static_cast<double>(w.dinv[ti]) * F(w.lf, bb)[c] * F(w.lf, a)[i]);
          ++a;
          ++bb;
        }
      }
      F(w.lf, k)[i] = v;
    }
    // Pivot s = ad − Σ lf²/d, with the floor for small pivots of either sign.
    double s = 0.0;
    for (int k = 0; k < w.nzl[i]; ++k) {
      double l = F(w.lf, k)[i];
      s += l * l * w.dinv[L(w.il, k)[i]];
    }
    double piv = static_cast<double>(ad[i]) - s;
    if (std::fabs(piv) <= kIccgPivotFloor) piv = kIccgPivotFloor;
    w.dinv[i] = static_cast<float>(1.0 / piv);
  }

  // ---- upper factor by transposition, in the slots of the upper pattern:
  // uf(i, k) is the lower factor entry of row iu[k][i] whose column is i ----
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < nzu[i]; ++k) {
      const int j = iu[k][i];
      int t = 0;
      while (L(w.il, t)[j] != i) ++t;  // row j has i among its nzl[j] <= 2 lower columns
      F(w.uf, k)[i] = F(w.lf, t)[j];
    }
  }

  // ---- padded copies for the iteration ----
  for (int i = 0; i < n; ++i) {
    int nf = 0, nb = 0;
    for (int k = 0; k < kSlots; ++k) {
      bool has_l = k < w.nzl[i];
      bool has_u = k < nzu[i];
      L(w.lcol, k)[i] = has_l ? L(w.il, k)[i] : i;
      F(w.aval, k)[i] = has_l ? F(w.al, k)[i] : 0.0f;
      L(w.ucol, k)[i] = has_u ? iu[k][i] : i;
      F(w.uval, k)[i] = has_u ? au[k][i] : 0.0f;
      L(w.fcol, k)[i] = 0;
      L(w.bcol, k)[i] = n - 1;
    }
    for (int k = 0; k < w.nzl[i]; ++k) {
      int c = L(w.il, k)[i];
      float v = F(w.lf, k)[i];
      if (c == i - 1) {
        w.fnear[i] = v;
      } else {
        L(w.fcol, nf)[i] = c;
        F(w.fval, nf++)[i] = v;
      }
    }
    for (int k = 0; k < nzu[i]; ++k) {
      int c = iu[k][i];
      float v = F(w.uf, k)[i];
      if (c == i + 1) {
        w.bnear[i] = v;
      } else {
        L(w.bcol, nb)[i] = c;
        F(w.bval, nb++)[i] = v;
      }
    }
  }
  // Segments: a new one starts wherever the near term is 0 (a zero factor
  // makes the unknown independent of its neighbour's value).
  for (int i = 0; i < n; ++i)
    if (w.fnear[i] == 0.0f) w.fseg.push_back(i);
  w.fseg.push_back(n);
  for (int i = n - 1; i >= 0; --i)
    if (w.bnear[i] == 0.0f) w.bseg.push_back(i);
  w.bseg.push_back(-1);

  // The iteration reads the padded copies only.
  release(w.nzl);
  release(w.il);
  release(w.al);
  release(w.lf);
  release(w.uf);

  f_->s = Iter{n,
               L(w.lcol, 0),
               L(w.lcol, 1),
               L(w.ucol, 0),
               L(w.ucol, 1),
               F(w.aval, 0),
               F(w.aval, 1),
               ad.data(),
               F(w.uval, 0),
               F(w.uval, 1),
               L(w.fcol, 0),
               L(w.fcol, 1),
               L(w.bcol, 0),
               L(w.bcol, 1),
               F(w.fval, 0),
               F(w.fval, 1),
               w.fnear.data(),
               F(w.bval, 0),
               F(w.bval, 1),
               w.bnear.data(),
               w.dinv.data(),
               w.fseg.data(),
               static_cast<int>(w.fseg.size()) - 1,
               w.bseg.data(),
               static_cast<int>(w.bseg.size()) - 1};
}

IccgSolver::~IccgSolver() = default;

SolveResult IccgSolver::solve(const Array1D<float>& rhs, Array1D<float>& x, double ratio, const ProgressFn& progress) {
  return run(nullptr, rhs, x, ratio, progress);
}

SolveResult IccgSolver::solve_conserving(const Array1D<float>& rhs, Array1D<float>& d, double ratio,
                                         const Array1D<float>*) {
  if (n_ > 0 && sys_.qs.size() < n_) bad_structure("vectors shorter than " + std::to_string(n_));
  return run(sys_.qs.data(), rhs, d, ratio, {});
}

// One PCG iteration serves both systems; with `qs` the products use the
// conserving system of multiply_conserving, otherwise the stored one.
//
// It is a loop of its own, not hypre_solver.cpp's with another
// preconditioner: its vectors are floats and every update is rounded to a
// float where it is stored, while that loop works in 64 bits; and the update
// of x and r, |r|² and the forward half of the preconditioner are made in one
// pass over the unknowns (forward_sweep's `row`), which a loop that calls its
// preconditioner as one step cannot do without reading the vectors twice.
SolveResult IccgSolver::run(const float* qs, const Array1D<float>& b, Array1D<float>& tem, double converged_ratio,
                            const ProgressFn& progress) {
  const int n = n_;
  if (b.size() < n || tem.size() < n) bad_structure("vectors shorter than " + std::to_string(n));
  SolveResult res;
  Work& w = f_->w;
  const Iter& s = f_->s;
  for (int i = 0; i < n; ++i) tem[i] = 0.0f;
  // The first forward sweep reads z[0] of the solve before (times a padded
  // zero): it starts from the zeros of a fresh work storage.
  std::fill(w.z.begin(), w.z.end(), 0.0f);

  float* x = tem.data();
  float* r = w.r.data();
  float* p = w.p.data();
  float* z = w.z.data();
  float* q = w.q.data();
  const float* bv = b.data();

  auto product = [&s, qs](const float* v, float* y) {
    return qs ? multiply_conserving(s, qs, v, y) : multiply(s, v, y);
  };

  // ---- preconditioned conjugate gradients from x = 0 ----
  product(x, q);                                                                             // q = A·x
  for (int i = 0; i < n; ++i) r[i] = static_cast<float>(static_cast<double>(bv[i]) - q[i]);  // r = b − q
  precondition(s, r, z);                                                                     // z = M⁻¹·r
  for (int i = 0; i < n; ++i) p[i] = z[i];                                                   // p = z
  double rho = dot(n, r, z);                                                                 // ρ = r·z
  const double beta0 = dot(n, bv, bv);                                                       // β₀ = b·b
  if (beta0 == 0.0) {
    // No heat enters anywhere: the ratio |r|²/|b|² has no meaning.
    res.status = SolveStatus::ZeroRhs;
    res.ratio = std::numeric_limits<double>::quiet_NaN();
    return res;
  }

  const long long limit = static_cast<long long>(n) + kIccgExtraIterations;
  for (long long it = 1; it <= limit; ++it) {
    double pq = product(p, q);  // q = A·p, p·q
    double alpha = rho / pq;    // α = ρ/(p·q)
    // x = x + α·p, r = r − α·q and |r|² in ascending order, with the forward
    // half of z = M⁻¹·r in the same pass (unused when the iteration has
    // converged).
    double rr = 0.0;
    forward_sweep(s, r, z, [&](int i) {
      x[i] = static_cast<float>(static_cast<double>(x[i]) + alpha * p[i]);
      float ri = static_cast<float>(static_cast<double>(r[i]) - alpha * q[i]);
      r[i] = ri;
      rr += static_cast<double>(ri) * ri;
      return ri;
    });
    double ratio = rr / beta0;  // |r|²/|b|²
    res.iterations = static_cast<int>(it);
    res.ratio = ratio;
    if (ratio <= converged_ratio) {
      res.status = SolveStatus::Converged;
      return res;
    }
    if (progress) progress(iccg_progress(ratio));
    if (!std::isfinite(ratio)) {
      res.status = SolveStatus::Breakdown;
      return res;
    }
    backward_sweep(s, z);        // z = M⁻¹·r
    double rho1 = dot(n, r, z);  // ρ' = r·z
    double beta = rho1 / rho;    // β = ρ'/ρ
    rho = rho1;
    for (int i = 0; i < n; ++i) p[i] = static_cast<float>(static_cast<double>(z[i]) + beta * p[i]);  // p = z + β·p
  }
  res.status = SolveStatus::NotConverged;
  return res;
}

}  // namespace qz1
