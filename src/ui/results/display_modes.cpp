/*
 * Maps a display mode number to a drawing, once for the window and once for a printer. Painting
 * whitens the window and then draws the results page, the model view or nothing; printing makes
 * the same choice but lays the model view out in fractions of the page. All the functions keep no
 * state of their own and work from the arguments passed in.
 */
#include "ui/results/display_modes.h"

#include <QPaintDevice>

#include "render/model_figure.h"
#include "render/panels.h"
#include "text/format.h"

namespace qz1::ui {

namespace {

bool is_mode(int disp_mode, int mode) {
  return static_cast<uint32_t>(disp_mode) == static_cast<uint32_t>(mode);
}

}  // namespace

void paint_display_mode(Canvas& c, const ModelState& st, ResultsSettings& settings, int disp_mode, int outer_w,
                        int outer_h, int cw, int ch, const ResultsChanges& changes) {
  // Pen and brush are both white so that the rectangle shows no outline; in an unknown mode this
  // fill is all that is drawn.
  c.set_pen_colour(kWhite);
  c.set_brush_colour(kWhite);
  c.rectangle(0, 0, outer_w, outer_h);
  if (is_mode(disp_mode, kDisplayResultsPage))
    drawResultsPage(c, st, settings, PageForm::Screen, cw, ch, changes);
  else if (is_mode(disp_mode, kDisplayModelView))
    drawModelView(c, st, cw, ch);
}

void drawModelView(Canvas& c, const ModelState& st, int cw, int ch) {
  c.text_out(10, 10, "■モデル図");
  drawModelFigure(c, st, {10, 50, cw / 2, ch / 2}, kBlack);
  drawModelViewPanel(c, st, 10, ch / 2 + 55, cw / 2, ch / 2);
  c.text_out(cw / 2 + 30, 10, "■凡例 (λ:熱伝導率[W/(mK)],Ra:空気層熱抵抗[㎡K/W])");
  c.text_out(cw / 2 + 30, 30,
             "室内側熱伝達抵抗:" + format_pattern(surfaceResistance(st, true), "#0.000") +
                 "[㎡K/W]　外気側熱伝達抵抗:" + format_pattern(surfaceResistance(st, false), "#0.000") + "[㎡K/W]");
  drawLegend(c, st, cw / 2 + 30, 50, static_cast<float>(cw / 2), static_cast<float>(ch - 50));
}

void drawModelViewPage(Canvas& c, const ModelState& st, int pw, int ph) {
  // With pw = 1000 and ph = 1500 the figure's box runs from y = 75 to 450, the legend starts at
  // 475 and the panel at 825.
  drawModelFigure(c, st, {pw / 20, ph / 20, pw * 9 / 10, ph / 4}, kBlack);
  drawLegend(c, st, pw / 20, ph / 15 + ph / 4, static_cast<float>(pw), static_cast<float>(ph / 4));
  drawModelViewPanel(c, st, pw / 20, ph / 20 + ph / 2, pw, ph / 2);
}

// Must accept the same modes as print_display_mode, because the print button asks here before it
// opens the dialog.
bool display_mode_prints(int disp_mode) {
  return is_mode(disp_mode, kDisplayResultsPage) || is_mode(disp_mode, kDisplayModelView);
}

bool display_mode_shows_results(int disp_mode) {
  return is_mode(disp_mode, kDisplayResultsPage);
}

bool print_display_mode(QPaintDevice& device, const ModelState& st, ResultsSettings& settings, int disp_mode,
                        const ResultsChanges& changes) {
  if (is_mode(disp_mode, kDisplayResultsPage)) {
    print_results_page(device, st, settings, changes);
    return true;
  }
  if (is_mode(disp_mode, kDisplayModelView)) {
    const int pw = device.width();
    const int ph = device.height();
    Canvas c(device);
    drawModelViewPage(c, st, pw, ph);
    return true;
  }
  return false;
}

}  // namespace qz1::ui
