/*
 * Stamps the inputs of converged results and later compares the current inputs with that stamp, so
 * that outdated results are printed or saved only after a yes.
 */
#include "ui/results/stale_results.h"

#include "ui/app_context.h"

namespace qz1::ui {

RefinementMode refinement_mode(const AppContext& ctx) {
  // Stamping and comparing both build the mode here, so they cover the same settings.
  return RefinementMode{ctx.refine_auto, ctx.refine_tolerance};
}

void stamp_results(AppContext& ctx) {
  if (ctx.st.calc_alloc && ctx.st.solution.converged)
    ctx.st.results_stamp = stamp_of_results(ctx.st, ctx.form, refinement_mode(ctx));
  else
    ctx.st.results_stamp = ResultsStamp{};
}

ResultsChanges current_results_changes(const AppContext& ctx) {
  return results_changes(ctx.st, ctx.form, refinement_mode(ctx));
}

bool confirm_results_use(AppContext& ctx, QWidget* parent, ResultsUse use) {
  // Without changes no dialog opens.
  if (!current_results_changes(ctx).any()) return true;
  // Any use but Print gets the save question.
  const char* question = use == ResultsUse::Print ? kStalePrintQuestion : kStaleSaveQuestion;
  return ctx.dialogs.question(parent, question) == Reply::Yes;
}

}  // namespace qz1::ui
