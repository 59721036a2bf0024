// What the results window paints and prints for each display mode: 0 nothing
// (a white window), 6 the composed results page, 7 the model view (model
// figure, its panel and the legend before the thermal-bridge calculation).
// The window calls these from its paint handler and its print button; they
// only need the canvas or the printer and the model state.
#pragma once

#include "model/model_state.h"
#include "render/canvas.h"
#include "render/results_page.h"

class QPaintDevice;

namespace qz1::ui {

inline constexpr int kDisplayNothing = 0;
inline constexpr int kDisplayResultsPage = 6;
inline constexpr int kDisplayModelView = 7;

// The paint of the window: a white rectangle over the outer size, then the
// drawing of the mode for the client size cw × ch. Modes other than 6 and 7
// (the mode is read as unsigned) leave the window white. The results page
// (mode 6) carries the marks of `changes` (drawResultsPage).
void paint_display_mode(Canvas& c, const ModelState& st, ResultsSettings& settings, int disp_mode, int outer_w,
                        int outer_h, int cw, int ch, const ResultsChanges& changes = {});

// The model view on the window (mode 7): title, model figure and its panel on
// the left, legend title, surface resistances and legend on the right. The
// texts keep the canvas's font.
void drawModelView(Canvas& c, const ModelState& st, int cw, int ch);

// The model view on a pw × ph page: figure, legend and panel, no titles.
void drawModelViewPage(Canvas& c, const ModelState& st, int pw, int ph);

// True for the modes the print button prints (6 and 7); for the others it
// shows no dialog and prints nothing.
bool display_mode_prints(int disp_mode);

// Prints the mode on a printer or PDF writer that the print dialog has set
// up: one page, the results page with the marks of `changes`. Returns false
// (and draws nothing) for a mode that prints nothing.
bool print_display_mode(QPaintDevice& device, const ModelState& st, ResultsSettings& settings, int disp_mode,
                        const ResultsChanges& changes = {});

// True for the mode that shows results (6): the one whose printing asks first
// when the results no longer match their model.
bool display_mode_shows_results(int disp_mode);

}  // namespace qz1::ui
