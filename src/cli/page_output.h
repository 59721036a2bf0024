// The results page of the batch command: the window's layout as a PNG, or the
// printed page as a PDF, drawn without a display.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"
#include "model/model_state.h"

namespace qz1::cli {

// Whether this build can draw pages (it needs the page drawings, qz1_render).
bool pages_available();

// The exit status when Qt cannot start to draw a page: that of any page that
// cannot be written.
inline constexpr int kPageFailureStatus = 1;

// Empty when the page's font has every glyph its texts need, else the message
// that says which font package to install. Pages are always drawn on Qt's
// offscreen platform, whatever QT_QPA_PLATFORM names.
std::string missing_page_font();

// Draws the results page of a finished calculation into r.path. The contour
// range is the span of the indoor and outdoor temperatures, as the settings
// window sets it. The drawing shown is that of --view; the colour and flux
// maps also mark the --probe points (P1, P2, ... in the order given) and
// `dew_point` on their scale, while the contour view stays the window's page
// as it has always been. Throws FileError when the file cannot be written and
// std::runtime_error when this build cannot draw pages or no installed font
// has the page's Japanese characters.
void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o,
                        std::optional<double> dew_point = std::nullopt);

}  // namespace qz1::cli
