#include "solver/hypre_solver.h"

#define OMPI_SKIP_MPICXX 1
#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_parcsr_ls.h>
#include <HYPRE_parcsr_mv.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "solver/iccg.h"
#include "solver/mesh.h"

// Open MPI unloads its components when it finalizes, and the leak checker
// of a sanitizer build can then no longer tell their allocations from the
// program's. Such a build leaves MPI up until the process ends.
#if defined(__SANITIZE_ADDRESS__)
#define QZ1_KEEP_MPI_TO_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZ1_KEEP_MPI_TO_EXIT 1
#endif
#endif

namespace qz1 {

namespace {
// hypre keeps global state (its error flag, its memory bookkeeping) and MPI is
// started for one thread: every use of the library from any thread (the
// desktop program solves the error bars' meshes on a thread of its own) takes
// this lock.
std::recursive_mutex& library_lock() {
  static std::recursive_mutex m;
  return m;
}
}  // namespace

namespace {

[[maybe_unused]] void finish_mpi() {
  HYPRE_Finalize();
  int finalized = 0;
  MPI_Finalized(&finalized);
  if (!finalized) MPI_Finalize();
}

// Open MPI's defaults probe every network and shared-memory transport it
// knows and start a daemon beside a process that was not launched by mpirun;
// one process needs none of them. A setting the user made stays.
// Open MPI keeps a session folder per user and job family under the
// temporary folder; singletons all take the same one (jf.0), and one that
// ends removes it while another that starts creates its own files in it, so
// parallel runs (a study's processes, a test suite) fail at start-up now and
// then ("A call to mkdir was unable to create the desired directory"). Each
// process gets a base folder of its own, removed at exit.
std::string& session_base() {
  static std::string path;
  return path;
}

void remove_session_base() {
  if (session_base().empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(session_base(), ec);
}

void own_session_folder() {
  if (std::getenv("OMPI_MCA_orte_tmpdir_base")) return;  // the user's setting stays
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qz1-mpi-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return;  // Open MPI's own default then
  session_base() = buf.data();
  setenv("OMPI_MCA_orte_tmpdir_base", session_base().c_str(), 1);
  std::atexit(remove_session_base);
}

void quiet_single_process_mpi() {
  own_session_folder();
  setenv("OMPI_MCA_ess_singleton_isolated", "1", 0);
  setenv("OMPI_MCA_btl", "self", 0);
  setenv("OMPI_MCA_pml", "ob1", 0);
  setenv("OMPI_MCA_mtl", "^ofi,psm,psm2", 0);
  setenv("OMPI_MCA_osc", "^ucx", 0);
  setenv("OMPI_MCA_btl_base_warn_component_unused", "0", 0);
}

// Rows passed to hypre at once while the matrix is built.
constexpr int kChunkRows = 4096;
// The rows of hypre's matrix checked against the product's (rows_as_built).
constexpr int kCheckedRows = 4096;
constexpr int kCheckedStride = 61;

}  // namespace

bool hypre_available() {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  static const bool ok = [] {
    int initialized = 0;
    MPI_Initialized(&initialized);
    if (!initialized) {
      quiet_single_process_mpi();
      int provided = 0;
      // The calculation may run on any one thread, never on two at once.
      if (MPI_Init_thread(nullptr, nullptr, MPI_THREAD_SERIALIZED, &provided) != MPI_SUCCESS) return false;
    }
    if (HYPRE_Init() != 0) return false;
#ifndef QZ1_KEEP_MPI_TO_EXIT
    if (!initialized) std::atexit(finish_mpi);
#endif
    return true;
  }();
  return ok;
}

// The iteration's vectors are ours; hypre sees two of its own, the one that
// a V-cycle reads (`in`) and the one it writes (`out`), filled and read
// through the IJ interface (a null index list there means the rows from the
// first on).
//
// The product A·p is made here, entry by entry in the order in which hypre
// holds each row and summed from 0 as hypre's own product sums it: the same
// result to the bit, without copying p into hypre and A·p out of it, and
// with p·Ap in the same pass. hypre puts the diagonal of a row first by
// exchanging it with the first entry given (the lower entry of the lowest
// column), so a row is the diagonal, the lower entries from the highest
// column down, then the upper entries. The order and the values are checked
// against hypre's rows after the setup; where they differ, hypre's product
// is used.
struct HypreSolver::Impl {
  int n = 0;
  bool ok = false;
  HYPRE_IJMatrix ij = nullptr;
  HYPRE_ParCSRMatrix a = nullptr;
  HYPRE_IJVector vin = nullptr, vout = nullptr;
  HYPRE_ParVector in = nullptr, out = nullptr;
  HYPRE_Solver amg = nullptr;
  // x, r, t (q = A·p, then z = M⁻¹·r) and p with one entry more, p[n] = 0;
  // created at the first solve.
  std::vector<double> x, r, p, t;

  // The off-diagonal entries of row i in the product's order, k = 0..3: the
  // lower entries (kept here at [2i, 2i + 2)), then the node system's upper
  // ones. A missing entry has the value 0 and the column n, whose p is 0:
  // its term is +0, which leaves every sum as it is (a sum from +0 is never
  // −0), so the product needs no counts. The diagonal is formed as the
  // matrix was built: qs plus the couplings, the lower ones from the lowest
  // row up, then the upper ones, a missing one adding −0, which changes
  // nothing either.
  const NodeSystem* nodes = nullptr;
  std::vector<int32_t> lower_col;
  std::vector<float> lower_value;
  bool own_product = false;

  int32_t entry_col(int i, int k) const {
    if (k < 2) return lower_col[2 * static_cast<size_t>(i) + static_cast<size_t>(k)];
    return k - 2 < nodes->nzu[i] ? nodes->iu[k - 2][i] : n;
  }
  float entry_value(int i, int k) const {
    if (k < 2) return lower_value[2 * static_cast<size_t>(i) + static_cast<size_t>(k)];
    return k - 2 < nodes->nzu[i] ? nodes->au[k - 2][i] : 0.0f;
  }
  double diagonal(int i) const {
    double d = static_cast<double>(nodes->qs[i]);
    d += -static_cast<double>(entry_value(i, 1));  // couplings c = −au
    d += -static_cast<double>(entry_value(i, 0));
    d += -static_cast<double>(entry_value(i, 2));
    d += -static_cast<double>(entry_value(i, 3));
    return d == 0.0 ? 1.0 : d;  // as in build
  }

  // Whether hypre's rows hold the diagonal and the entries that are not
  // missing, in the product's order and with its values. hypre lays out
  // every row by the same rule: the first kCheckedRows rows, which hold
  // every kind of row of a mesh (its first row of nodes, and rows with
  // neighbours on every side), and every kCheckedStride-th row after them
  // are checked, so that the check costs little beside the setup.
  bool rows_as_built() const {
    for (int i = 0; i < n; i = i < kCheckedRows ? i + 1 : i + kCheckedStride) {
      HYPRE_Int size = 0;
      HYPRE_BigInt* row_cols = nullptr;
      HYPRE_Complex* row_values = nullptr;
      if (HYPRE_ParCSRMatrixGetRow(a, i, &size, &row_cols, &row_values) != 0) {
        HYPRE_ClearAllErrors();
        return false;
      }
      bool same = size >= 1 && row_cols[0] == i && row_values[0] == diagonal(i);
      HYPRE_Int e = 1;
      for (int k = 0; k < 4; ++k) {
        if (entry_col(i, k) == n) continue;
        same = same && e < size && row_cols[e] == entry_col(i, k) &&
               row_values[e] == static_cast<double>(entry_value(i, k));
        ++e;
      }
      same = same && e == size;
      HYPRE_ParCSRMatrixRestoreRow(a, i, &size, &row_cols, &row_values);
      if (!same) return false;
    }
    return true;
  }

  HYPRE_ParVector vector(HYPRE_IJVector& v) {
    HYPRE_IJVectorCreate(MPI_COMM_WORLD, 0, n - 1, &v);
    HYPRE_IJVectorSetObjectType(v, HYPRE_PARCSR);
    HYPRE_IJVectorInitialize(v);
    HYPRE_IJVectorAssemble(v);
    void* obj = nullptr;
    HYPRE_IJVectorGetObject(v, &obj);
    HYPRE_ParVectorSetConstantValues(static_cast<HYPRE_ParVector>(obj), 0.0);
    return static_cast<HYPRE_ParVector>(obj);
  }

  // y = A·v, each row summed from 0 in hypre's order; returns v·y, summed
  // in ascending order. v has n + 1 entries, v[n] = 0.
  double product(const double* v, double* y) const {
    double vy = 0.0;
    if (own_product) {
      for (int i = 0; i < n; ++i) {
        double sum = 0.0;
        sum += diagonal(i) * v[i];
        for (int k = 0; k < 4; ++k) sum += static_cast<double>(entry_value(i, k)) * v[entry_col(i, k)];
        y[i] = sum;
        vy += v[i] * sum;
      }
      return vy;
    }
    HYPRE_IJVectorSetValues(vin, n, nullptr, v);
    HYPRE_ParCSRMatrixMatvec(1.0, a, in, 0.0, out);
    HYPRE_IJVectorGetValues(vout, n, nullptr, y);
    for (int i = 0; i < n; ++i) vy += v[i] * y[i];
    return vy;
  }
  // z = M⁻¹·v, one V-cycle from z = 0
  void precondition(const double* v, double* z) {
    HYPRE_IJVectorSetValues(vin, n, nullptr, v);
    HYPRE_ParVectorSetConstantValues(out, 0.0);
    HYPRE_BoomerAMGSolve(amg, a, in, out);
    HYPRE_IJVectorGetValues(vout, n, nullptr, z);
  }

  void build(const NodeSystem& sys);
  ~Impl() {
    std::lock_guard<std::recursive_mutex> lock(library_lock());
    if (amg) HYPRE_BoomerAMGDestroy(amg);
    for (HYPRE_IJVector v : {vin, vout})
      if (v) HYPRE_IJVectorDestroy(v);
    if (ij) HYPRE_IJMatrixDestroy(ij);
  }
};

// The full symmetric matrix row by row: the lower entries (the upper entries
// of earlier rows that point at this row), the diagonal and the upper
// entries, with the couplings' sum and the surface conductance as diagonal.
namespace {

// The pattern of the conserving matrix: row i's lower entries as (row, slot)
// of the upper entry that holds them, the entries of each row, and the
// diagonal qs + Σ couplings.
struct RowPattern {
  std::vector<int32_t> lower_row;
  std::vector<int8_t> lower_slot;
  std::vector<HYPRE_Int> sizes;
  std::vector<double> diag;
};

RowPattern row_pattern(int n, const NodeSystem& sys) {
  RowPattern p;
  p.lower_row.assign(2 * static_cast<size_t>(n), -1);
  p.lower_slot.assign(2 * static_cast<size_t>(n), 0);
  p.sizes.assign(static_cast<size_t>(n), 1);
  p.diag.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) p.diag[static_cast<size_t>(i)] = sys.qs[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double c = -static_cast<double>(sys.au[k][i]);  // coupling, ≥ 0
      p.diag[static_cast<size_t>(i)] += c;
      p.diag[static_cast<size_t>(j)] += c;
      ++p.sizes[static_cast<size_t>(i)];
      const size_t at = 2 * static_cast<size_t>(j) + (p.lower_row[2 * static_cast<size_t>(j)] < 0 ? 0 : 1);
      p.lower_row[at] = i;
      p.lower_slot[at] = static_cast<int8_t>(k);
      ++p.sizes[static_cast<size_t>(j)];
    }
  }
  // A node with neither a coupling nor a surface (every cell around it of
  // conductivity 0) has the equation 0 = 0; a unit diagonal gives it the
  // value 0, as the ICCG's pivot floor does, instead of a zero pivot that
  // would break the multigrid setup.
  for (double& d : p.diag)
    if (d == 0.0) d = 1.0;
  return p;
}

// The lower entries that the solver's own product keeps, two a row.
struct LowerEntries {
  int n;
  std::vector<int32_t>& col;
  std::vector<float>& value;
};

// Row i of the matrix, written from cols/values[e] on (e moved past it): the
// lower entries, the diagonal, the upper entries. The lower ones also go to
// the product's table, from the highest column down, filled up with missing
// entries.
void append_row(const NodeSystem& sys, const RowPattern& p, int i, HYPRE_BigInt* cols, double* values, size_t& e,
                LowerEntries out) {
  int lower = 0;
  for (int s = 0; s < 2; ++s) {
    const int32_t li = p.lower_row[2 * static_cast<size_t>(i) + static_cast<size_t>(s)];
    if (li < 0) continue;
    cols[e] = li;
    values[e++] = sys.au[p.lower_slot[2 * static_cast<size_t>(i) + static_cast<size_t>(s)]][li];
    ++lower;
  }
  for (int k = 0; k < 2; ++k) {  // the given lower entries, highest column first
    const bool given = k < lower;
    out.col.push_back(given ? static_cast<int32_t>(cols[e - 1 - static_cast<size_t>(k)]) : out.n);
    out.value.push_back(given ? static_cast<float>(values[e - 1 - static_cast<size_t>(k)]) : 0.0f);
  }
  cols[e] = i;
  values[e++] = p.diag[static_cast<size_t>(i)];
  for (int k = 0; k < sys.nzu[i]; ++k) {
    cols[e] = sys.iu[k][i];
    values[e++] = sys.au[k][i];
  }
}

}  // namespace

void HypreSolver::Impl::build(const NodeSystem& sys) {
  const RowPattern pattern = row_pattern(n, sys);
  std::vector<HYPRE_Int> zeros(static_cast<size_t>(n), 0);
  HYPRE_IJMatrixCreate(MPI_COMM_WORLD, 0, n - 1, 0, n - 1, &ij);
  HYPRE_IJMatrixSetObjectType(ij, HYPRE_PARCSR);
  HYPRE_IJMatrixSetDiagOffdSizes(ij, pattern.sizes.data(), zeros.data());
  HYPRE_IJMatrixInitialize(ij);
  std::vector<HYPRE_Int> counts(kChunkRows);
  std::vector<HYPRE_BigInt> rows(kChunkRows), cols(5 * kChunkRows);
  std::vector<double> values(5 * kChunkRows);
  nodes = &sys;
  lower_col.reserve(2 * static_cast<size_t>(n));
  lower_value.reserve(2 * static_cast<size_t>(n));
  for (int first = 0; first < n; first += kChunkRows) {
    const int last = std::min(n, first + kChunkRows);
    size_t e = 0;
    for (int i = first; i < last; ++i) {
      const size_t at = static_cast<size_t>(i - first);
      rows[at] = i;
      append_row(sys, pattern, i, cols.data(), values.data(), e, LowerEntries{n, lower_col, lower_value});
      counts[at] = pattern.sizes[static_cast<size_t>(i)];
    }
    HYPRE_IJMatrixSetValues(ij, last - first, counts.data(), rows.data(), cols.data(), values.data());
  }
  HYPRE_IJMatrixAssemble(ij);
  void* obj = nullptr;
  HYPRE_IJMatrixGetObject(ij, &obj);
  a = static_cast<HYPRE_ParCSRMatrix>(obj);
}

HypreSolver::HypreSolver(int n, const NodeSystem& sys) : impl_(std::make_unique<Impl>()) {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  Impl& s = *impl_;
  s.n = n;
  if (n <= 0) return;
  try {
    s.build(sys);
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  s.in = s.vector(s.vin);
  s.out = s.vector(s.vout);
  // One V-cycle as preconditioner: HMIS coarsening with aggressive coarsening
  // on the finest level and extended+i interpolation (at most four entries a
  // row) keep the hierarchy small; the symmetric hybrid Gauss-Seidel smoother
  // keeps the V-cycle symmetric, as conjugate gradients needs.
  HYPRE_BoomerAMGCreate(&s.amg);
  HYPRE_BoomerAMGSetPrintLevel(s.amg, 0);
  HYPRE_BoomerAMGSetCoarsenType(s.amg, 10);
  HYPRE_BoomerAMGSetAggNumLevels(s.amg, 1);
  HYPRE_BoomerAMGSetInterpType(s.amg, 6);
  HYPRE_BoomerAMGSetPMaxElmts(s.amg, 4);
  HYPRE_BoomerAMGSetStrongThreshold(s.amg, 0.25);
  HYPRE_BoomerAMGSetRelaxType(s.amg, 6);
  HYPRE_BoomerAMGSetNumSweeps(s.amg, 1);
  HYPRE_BoomerAMGSetTol(s.amg, 0.0);
  HYPRE_BoomerAMGSetMaxIter(s.amg, 1);
  s.ok = HYPRE_BoomerAMGSetup(s.amg, s.a, s.in, s.out) == 0;
  if (!s.ok) HYPRE_ClearAllErrors();
  s.own_product = s.ok && s.rows_as_built();
  if (!s.own_product) {
    s.lower_col = {};
    s.lower_value = {};
  }
}

HypreSolver::~HypreSolver() = default;

bool HypreSolver::ok() const {
  return impl_->ok;
}

SolveResult HypreSolver::solve(const Array1D<float>& rhs, Array1D<float>& x, double ratio, const ProgressFn& progress) {
  return run(rhs, x, ratio, progress, nullptr);
}

SolveResult HypreSolver::solve_conserving(const Array1D<float>& rhs, Array1D<float>& d, double ratio,
                                          const Array1D<float>* base) {
  return run(rhs, d, ratio, {}, base);
}

// Conjugate gradients in 64 bits with one V-cycle as preconditioner. It is a
// loop of its own, not the ICCG's with another preconditioner: the ICCG's
// vectors are floats and each of its updates is rounded to a float, and
// this loop stops on the float storage of the solution besides the ratio.
SolveResult HypreSolver::run(const Array1D<float>& rhs, Array1D<float>& out, double converged_ratio,
                             const ProgressFn& progress, const Array1D<float>* base) {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  Impl& s = *impl_;
  const int n = s.n;
  SolveResult res;
  for (int i = 0; i < n; ++i) out[i] = 0.0f;
  if (n <= 0 || !s.ok) {
    res.status = SolveStatus::Failed;
    return res;
  }
  const size_t un = static_cast<size_t>(n);
  try {
    s.x.resize(un);
    s.r.resize(un);
    s.p.resize(un + 1);  // p[n] = 0 stays: the product's missing entries read it
    s.t.resize(un);
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  double* x = s.x.data();
  double* r = s.r.data();
  double* p = s.p.data();
  double* t = s.t.data();
  double bb = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] = 0.0;
    r[i] = rhs[i];  // r = b − A·0
    bb += r[i] * r[i];
  }
  if (!(bb > 0.0) || !std::isfinite(bb)) {
    res.status = bb == 0.0 ? SolveStatus::ZeroRhs : SolveStatus::Breakdown;
    return res;
  }
  s.precondition(r, t);  // z = M⁻¹·r
  double rz = 0.0;
  for (int i = 0; i < n; ++i) {
    p[i] = t[i];  // p = z
    rz += r[i] * t[i];
  }
  res.status = SolveStatus::NotConverged;
  for (int it = 1; it <= kHypreMaxIterations; ++it) {
    const double pq = s.product(p, t);  // q = A·p, p·q
    const double* q = t;
    const double alpha = rz / pq;
    if (!(pq > 0.0) || !std::isfinite(alpha)) {
      res.status = SolveStatus::Breakdown;
      break;
    }
    double rr = 0.0;
    bool below_storage = true;
    for (int i = 0; i < n; ++i) {
      const double step = alpha * p[i];
      x[i] += step;          // x = x + α·p
      r[i] -= alpha * q[i];  // r = r − α·q
      rr += r[i] * r[i];
      if (below_storage) {
        const double stored = base ? static_cast<double>((*base)[i]) + x[i] : x[i];
        below_storage = std::fabs(step) <= kHypreStorageStep * std::max(std::fabs(stored), kHypreStorageFloor);
      }
    }
    res.iterations = it;
    res.ratio = rr / bb;
    if (!std::isfinite(res.ratio)) {
      res.status = SolveStatus::Breakdown;
      break;
    }
    if (res.ratio <= converged_ratio || (below_storage && res.ratio <= kHypreStorageRatio)) {
      res.status = SolveStatus::Converged;
      break;
    }
    if (progress) progress(iccg_progress(res.ratio));
    s.precondition(r, t);  // z = M⁻¹·r
    const double* z = t;
    double rz_new = 0.0;
    for (int i = 0; i < n; ++i) rz_new += r[i] * z[i];
    const double beta = rz_new / rz;  // β = (r·z)new / (r·z)old
    rz = rz_new;
    for (int i = 0; i < n; ++i) p[i] = z[i] + beta * p[i];  // p = z + β·p
  }
  for (int i = 0; i < n; ++i) out[i] = static_cast<float>(x[i]);
  return res;
}

}  // namespace qz1
