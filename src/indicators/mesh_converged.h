// Error bars of the indicators: the model solved again on refined meshes
// (r = 2, 4, … times the calculation's own factor), and for every figure the
// mesh-converged value and its uncertainty by the grid-convergence index
// (solver/grid_convergence.h).
//
// The study refines until the uncertainty of every figure is within
// kErrorBarRelativeTarget of its value (ψ: or kErrorBarPsiTarget in W/(m·K),
// for a ψ near zero) and the observed orders agree from one triple of steps
// to the next, or until the budget: the next mesh would exceed budget_nodes,
// the memory check refuses it, or its calculation fails. The calculation
// that the study starts from keeps its figures; the study works on copies.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "indicators/psi.h"
#include "model/model_state.h"
#include "solver/grid_convergence.h"

namespace qz1 {

inline constexpr double kErrorBarRelativeTarget = 0.01;
inline constexpr double kErrorBarPsiTarget = 0.002;         // W/(m·K)
inline constexpr int64_t kErrorBarDefaultBudget = 4000000;  // nodes
inline constexpr int kErrorBarMaxRefine = 64;
// ψ is declared rounded up to this step, as the assessment method rounds it.
inline constexpr double kPsiDeclaredStep = 0.01;

struct ErrorBarOptions {
  int64_t budget_nodes = kErrorBarDefaultBudget;
  int max_refine = kErrorBarMaxRefine;
  double relative_target = kErrorBarRelativeTarget;
  double psi_target = kErrorBarPsiTarget;
  // Only the surface figures (θsi,min, fRsi): the study of the condensation
  // check's own calculation.
  bool surface_only = false;
  // Set from another thread to end the study: it is looked at between steps
  // and at every solver iteration, and a cancelled study has cancelled set.
  const std::atomic<bool>* cancel = nullptr;
};

struct ErrorBarStep {
  int refine = 1;
  int nnode = 0;
  double flow = 0;  // total heat gain, W/m
};

// One figure with its error bar.
struct ErrorBar {
  bool defined = false;  // the figure exists for this model (β of a long model, ψ of some wall types do not)
  GciEstimate estimate;
  std::vector<double> steps;  // its value at every step
};

struct PsiErrorBar {
  ErrorBar bar;
  double declared = 0;  // the upper end of the bar rounded up to kPsiDeclaredStep
};

struct MeshConverged {
  bool run = false;
  std::vector<ErrorBarStep> steps;
  // Of the total flow: the order of the last triple of steps and whether the
  // steps are in the asymptotic range.
  double observed_order = 0;
  bool asymptotic = false;
  bool target_met = false;  // every defined figure is within its target
  bool cancelled = false;   // the study was cancelled; its figures are those of the steps made
  std::string stop_reason;  // why the study ended, in English
  std::string stop_reason_ja;
  ErrorBar k_eff, beta_l, beta, l2d, theta_si_min, f_rsi;
  std::array<PsiErrorBar, kLengthConventionCount> psi;
};

// The upper end of a ψ bar rounded up to kPsiDeclaredStep.
double declared_psi(const GciEstimate& e);

// Runs the study from the converged calculation in st (st is not changed).
// `on_step` is told before each refined calculation (r, step index). A
// refusal of a refined step ends the study with its reason; st without a
// converged calculation gives run = false.
MeshConverged run_error_bars(const ModelState& st, const ErrorBarOptions& options,
                             const std::function<void(int, int)>& on_step = {});

}  // namespace qz1
