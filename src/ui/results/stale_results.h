// Results that no longer match their model, as the windows see them: the
// stamp of the inputs taken after a calculation, the changes since, and the
// question before such results are printed or saved.
#pragma once

#include "model/results_stamp.h"

class QWidget;

namespace qz1::ui {

struct AppContext;

// The refinement mode of the settings window, as the stamp takes it.
RefinementMode refinement_mode(const AppContext& ctx);

// After a calculation: stamps the inputs of its results in ctx.st when it
// converged, and forgets the stamp otherwise.
void stamp_results(AppContext& ctx);

// The changes of the inputs since the results in ctx.st were stamped; none
// when there is no stamp.
ResultsChanges current_results_changes(const AppContext& ctx);

enum class ResultsUse { Print, Save };

// Before results are printed or saved: true when they still match their
// model, or when the user answers はい to the question that they do not
// (kStalePrintQuestion, kStaleSaveQuestion); いいえ and キャンセル stop.
bool confirm_results_use(AppContext& ctx, QWidget* parent, ResultsUse use);

}  // namespace qz1::ui
