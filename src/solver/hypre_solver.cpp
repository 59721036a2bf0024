#include "solver/hypre_solver.h"



#define OMPI_SKIP_MPICXX 1
#include <HYPRE.h>
#include <HYPRE_IJ_mv.h>
#include <HYPRE_parcsr_ls.h>
#include <_hypre_parcsr_mv.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <limits>
#include <new>
#include <vector>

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

double* data_of(HYPRE_ParVector v) {
  return hypre_VectorData(hypre_ParVectorLocalVector(reinterpret_cast<hypre_ParVector*>(v)));
}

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


struct HypreSystem::Impl {
  int n = 0;
  bool ok = false;
  HYPRE_IJMatrix ij = nullptr;
  HYPRE_ParCSRMatrix a = nullptr;
  HYPRE_IJVector vx = nullptr, vr = nullptr, vp = nullptr, vq = nullptr, vz = nullptr;
  HYPRE_ParVector x = nullptr, r = nullptr, p = nullptr, q = nullptr, z = nullptr;
  HYPRE_Solver amg = nullptr;

  HYPRE_ParVector vector(HYPRE_IJVector& v) {
    HYPRE_IJVectorCreate(MPI_COMM_WORLD, 0, n - 1, &v);
    HYPRE_IJVectorSetObjectType(v, HYPRE_PARCSR);
    HYPRE_IJVectorInitialize(v);
    HYPRE_IJVectorAssemble(v);
    void* obj = nullptr;
    HYPRE_IJVectorGetObject(v, &obj);
    std::fill_n(data_of(static_cast<HYPRE_ParVector>(obj)), n, 0.0);
    return static_cast<HYPRE_ParVector>(obj);
  }

  void build(const NodeSystem& sys);
  ~Impl() {
    std::lock_guard<std::recursive_mutex> lock(library_lock());
    if (amg) HYPRE_BoomerAMGDestroy(amg);
    for (HYPRE_IJVector v : {vx, vr, vp, vq, vz})
      if (v) HYPRE_IJVectorDestroy(v);
    if (ij) HYPRE_IJMatrixDestroy(ij);
  }
};

// The full symmetric matrix row by row: the lower entries (the upper entries
// of earlier rows that point at this row), the diagonal and the upper
// entries, with the couplings' sum and the surface conductance as diagonal.
void HypreSystem::Impl::build(const NodeSystem& sys) {
  // Row i's lower entries: (row, slot) of the upper entry that holds them.
  std::vector<int32_t> lower_row(2 * static_cast<size_t>(n), -1);
  std::vector<int8_t> lower_slot(2 * static_cast<size_t>(n), 0);
  std::vector<HYPRE_Int> sizes(static_cast<size_t>(n), 1);
  std::vector<double> diag(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) diag[static_cast<size_t>(i)] = sys.qs[i];
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < sys.nzu[i]; ++k) {
      const int j = sys.iu[k][i];
      const double c = -static_cast<double>(sys.au[k][i]);  // coupling, ≥ 0
      diag[static_cast<size_t>(i)] += c;
      diag[static_cast<size_t>(j)] += c;
      ++sizes[static_cast<size_t>(i)];
      const size_t at = 2 * static_cast<size_t>(j) + (lower_row[2 * static_cast<size_t>(j)] < 0 ? 0 : 1);
      lower_row[at] = i;
      lower_slot[at] = static_cast<int8_t>(k);
      ++sizes[static_cast<size_t>(j)];
    }
  }
  // A node with neither a coupling nor a surface (every cell around it of
  // conductivity 0) has the equation 0 = 0; a unit diagonal gives it the
  // value 0, as the ICCG's pivot floor does, instead of a zero pivot that
  // would break the multigrid setup.
  for (double& d : diag)
    if (d == 0.0) d = 1.0;
  std::vector<HYPRE_Int> zeros(static_cast<size_t>(n), 0);
  HYPRE_IJMatrixCreate(MPI_COMM_WORLD, 0, n - 1, 0, n - 1, &ij);
  HYPRE_IJMatrixSetObjectType(ij, HYPRE_PARCSR);
  HYPRE_IJMatrixSetDiagOffdSizes(ij, sizes.data(), zeros.data());
  HYPRE_IJMatrixInitialize(ij);
  std::vector<HYPRE_Int> counts(kChunkRows);
  std::vector<HYPRE_BigInt> rows(kChunkRows), cols(5 * kChunkRows);
  std::vector<double> values(5 * kChunkRows);
  for (int first = 0; first < n; first += kChunkRows) {
    const int last = std::min(n, first + kChunkRows);
    size_t e = 0;
    for (int i = first; i < last; ++i) {
      const size_t at = static_cast<size_t>(i - first);
      rows[at] = i;
      for (int s = 0; s < 2; ++s) {
        const int32_t li = lower_row[2 * static_cast<size_t>(i) + static_cast<size_t>(s)];
        if (li < 0) continue;
        cols[e] = li;
        values[e++] = sys.au[lower_slot[2 * static_cast<size_t>(i) + static_cast<size_t>(s)]][li];
      }
      cols[e] = i;
      values[e++] = diag[static_cast<size_t>(i)];
      for (int k = 0; k < sys.nzu[i]; ++k) {
        cols[e] = sys.iu[k][i];
        values[e++] = sys.au[k][i];
      }
      counts[at] = sizes[static_cast<size_t>(i)];
    }
    HYPRE_IJMatrixSetValues(ij, last - first, counts.data(), rows.data(), cols.data(), values.data());
  }
  HYPRE_IJMatrixAssemble(ij);
  void* obj = nullptr;
  HYPRE_IJMatrixGetObject(ij, &obj);
  a = static_cast<HYPRE_ParCSRMatrix>(obj);
}

HypreSystem::HypreSystem(int n, const NodeSystem& sys) : impl_(std::make_unique<Impl>()) {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  Impl& s = *impl_;
  s.n = n;
  if (n <= 0) return;
  try {
    s.build(sys);
  } catch (const std::bad_alloc&) {
    out_of_memory_stop();
  }
  s.x = s.vector(s.vx);
  s.r = s.vector(s.vr);
  s.p = s.vector(s.vp);
  s.q = s.vector(s.vq);
  s.z = s.vector(s.vz);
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
  s.ok = HYPRE_BoomerAMGSetup(s.amg, s.a, s.r, s.z) == 0;
  if (!s.ok) HYPRE_ClearAllErrors();
}

HypreSystem::~HypreSystem() = default;

bool HypreSystem::ok() const { return impl_->ok; }

IccgResult HypreSystem::solve(const Array1D<float>& rhs, Array1D<float>& out, double converged_ratio,
                              const std::function<void(int)>& progress, const Array1D<float>* base) {
  std::lock_guard<std::recursive_mutex> lock(library_lock());
  Impl& s = *impl_;
  const int n = s.n;
  IccgResult res;
  for (int i = 0; i < n; ++i) out[i] = 0.0f;
  if (n <= 0 || !s.ok) return res;
  double* x = data_of(s.x);
  double* r = data_of(s.r);
  double* p = data_of(s.p);
  double* q = data_of(s.q);
  double* z = data_of(s.z);
  double bb = 0.0;
  for (int i = 0; i < n; ++i) {
    x[i] = 0.0;
    r[i] = rhs[i];  // r = b − A·0
    bb += r[i] * r[i];
  }
  if (!(bb > 0.0) || !std::isfinite(bb)) {
    res.zero_rhs = bb == 0.0;
    res.breakdown = !res.zero_rhs;
    return res;
  }
  auto precondition = [&] {  // z = M⁻¹·r, one V-cycle from z = 0
    std::fill_n(z, n, 0.0);
    HYPRE_BoomerAMGSolve(s.amg, s.a, s.r, s.z);
  };
  precondition();
  double rz = 0.0;
  for (int i = 0; i < n; ++i) {
    p[i] = z[i];  // p = z
    rz += r[i] * z[i];
  }
  for (int it = 1; it <= kHypreMaxIterations; ++it) {
    HYPRE_ParCSRMatrixMatvec(1.0, s.a, s.p, 0.0, s.q);  // q = A·p
    double pq = 0.0;
    for (int i = 0; i < n; ++i) pq += p[i] * q[i];
    const double alpha = rz / pq;
    if (!(pq > 0.0) || !std::isfinite(alpha)) {
      res.breakdown = true;
      break;
    }
    double rr = 0.0;
    bool below_storage = true;
    for (int i = 0; i < n; ++i) {
      const double step = alpha * p[i];
      x[i] += step;         // x = x + α·p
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
      res.breakdown = true;
      break;
    }
    if (res.ratio <= converged_ratio || (below_storage && res.ratio <= kHypreStorageRatio)) {
      res.status = 0;
      break;
    }
    if (progress) progress(iccg_progress(res.ratio));
    precondition();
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
