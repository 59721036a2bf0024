// The composed results page: model figure, contour lines with the
// temperature range, legend with the surface resistances, and the two
// indicator panels — on the results window, on a printed page (tall or wide
// layout by the model's proportions), in a PNG or PDF file, and the model
// figure bitmap for the clipboard.
//
// The layout of each form is computed from the page size and the text height
// th of "図" alone (results_page_layout), so it can be checked without
// painting; drawResultsPage paints from it.
#pragma once

#include <QImage>
#include <optional>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "model/results_stamp.h"
#include "render/canvas.h"

class QPaintDevice;

namespace qz1 {
class HeatField;
}

namespace qz1::ui {

// What the page's lower-left drawing shows: the contour lines (the page as it
// has always been), the colour temperature map, or the heat-flux map.
enum class ResultsView { Contours, Colour, Flux };
// The colour scales of the maps.
enum class ColourScale { Viridis, BlueRed };

// A point the user marked on the results: metres from the model's lower-left
// corner, with its label ("P1", "P2", ...).
struct ProbeMark {
  double x = 0;
  double y = 0;
  std::string label;
  bool operator==(const ProbeMark&) const = default;
};

// The contour settings of the results window, and how the maps are drawn.
struct ResultsSettings {
  int contour_pen_width = 1;  // pen width of the contour lines
  float tem_low = 0.0f;       // lower end of the contour range (deg C)
  float tem_high = 20.0f;     // upper end of the contour range (deg C)
  double contour_step = 2.0;  // contour interval (deg C)
  int label_skip = 1;         // unlabelled contour lines between two labelled ones
  ResultsView view = ResultsView::Contours;
  ColourScale scale = ColourScale::Viridis;
  bool isotherms_on_map = true;  // the contour lines over the colour temperature map
  bool flux_arrows = true;       // arrows of the flux direction over the heat-flux map
  // The dew point of the condensation check, marked on the temperature scale.
  std::optional<double> dew_point;
  std::vector<ProbeMark> probes;
  // The field of the results when the caller keeps it (the window does, for
  // its pointer readout); null: the maps compute it from the state.
  const HeatField* field = nullptr;
};

// Screen: the results window's client area. PrintTall: the screen arrangement
// on paper. PrintWide: everything in one column, for models wider than high.
enum class PageForm { Screen, PrintTall, PrintWide };

struct TextAt {
  int x = 0;
  int y = 0;
  bool operator==(const TextAt&) const = default;
};

// The legend gets its size as real numbers.
struct LegendBox {
  int x = 0;
  int y = 0;
  float w = 0;
  float h = 0;
  bool operator==(const LegendBox&) const = default;
};

struct PageLayout {
  PageForm form = PageForm::Screen;
  TextAt file_name;
  TextAt model_title;    // "■モデル図"
  Box figure;            // model figure, black
  TextAt contour_title;  // "■コンター線図" and the range text (one text in the wide layout)
  Box contours;
  TextAt legend_title;
  TextAt resistance_line;
  LegendBox legend;
  Box section_panel;
  // The bridge panel. On screen and in the tall layout its top is 5 pixels
  // below where the section panel leaves the current position, which depends
  // on how many lines the panel wrote: bridge_panel.y is then -1.
  Box bridge_panel;
  bool bridge_follows_section = false;
  // The wide layout draws its contour lines one pixel thicker.
  int contour_pen_extra = 0;
};

// The layout of one form for a client or page of w × h pixels and the text
// height th.
PageLayout results_page_layout(PageForm form, int w, int h, int th);

// The printed form for a page of pw × ph pixels: wide when the model is less
// high than wide (fitScale(pw, pw) > 0), tall otherwise.
PageForm print_form(const ModelState& st, int pw, int ph);

// The range text "(min:… ,  max:…)" of the node temperatures: the lowest and
// highest of tem[0..nnode-1] with "#0"; 999 and -999 when there are none.
std::string temperature_range_text(const ModelState& st);

// The colour of the mark that results no longer match their model.
inline constexpr Rgb kStaleMarkColour = 0xC00000;

// Paints the page on a canvas of w × h pixels. The settings' pen width is
// raised by one for the wide layout's contour lines and set back afterwards.
//
// The heading names the model's file (model_display_name). `changes` tells
// which inputs changed since the results were computed; with none the page is
// exactly the page of fresh results. Otherwise the heading carries
// kStaleResultsMark after the file name, in kStaleMarkColour on white and
// written after everything else so that nothing runs through it, and the values
// that no longer belong to the model are greyed (Canvas::set_faded): the
// contour title, range and lines and the thermal-bridge panel always; the
// section panel (section U-values, wall data, KA) when the model, the
// material values or the average-transmittance conditions changed. The model
// figure and the legend show the current model and stay as they are. No
// position or size changes.
void drawResultsPage(Canvas& c, const ModelState& st, ResultsSettings& settings, PageForm form, int w, int h,
                     const ResultsChanges& changes = {});

// Draws one printed page on a printer or PDF writer that has been set up (page
// size, resolution, output file): takes its page size in device pixels,
// chooses the layout and paints, with the marks of `changes`. Throws
// std::runtime_error when the device cannot be painted on.
void print_results_page(QPaintDevice& device, const ModelState& st, ResultsSettings& settings,
                        const ResultsChanges& changes = {});

// The headless page for files: the screen layout on a white width × height
// image written as PNG, or the printed page on A4 (600 dots per inch, 10 mm
// margins) written as PDF. Each file is written whole or not at all
// (FileError on failure); a size outside 1..10000 pixels is refused with
// std::invalid_argument. A QGuiApplication must exist (std::logic_error
// otherwise): text needs its fonts.
void render_results_page_png(const ModelState& st, const ResultsSettings& settings, const std::string& path,
                             int width = 1200, int height = 900);
void render_results_page_pdf(const ModelState& st, const ResultsSettings& settings, const std::string& path);

// The clipboard picture: a white (w + 8) × (h + 8) image with the model
// figure without section lines in the box (3, 3, w, h), in `colour`.
QImage model_figure_bitmap(const ModelState& st, int w, int h, Rgb colour);

}  // namespace qz1::ui
