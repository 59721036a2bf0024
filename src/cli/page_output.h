// The results page of the batch command: the window's layout as a PNG, or the
// printed page as a PDF, drawn without a display.
#pragma once

#include <optional>
#include <string>

#include "cli/options.h"
#include "model/model_state.h"

namespace qz1::cli {

// Whether this build can draw pages (it needs the page drawings, qz1_render,
// built as the module qz1-pages.so that write_results_page loads).
bool pages_available();

// The exit status when Qt cannot start to draw a page: that of any page that
// cannot be written.
inline constexpr int kPageFailureStatus = 1;

// Draws the results page of a finished calculation into r.path. The contour
// range is the span of the indoor and outdoor temperatures, as the settings
// window sets it. The drawing shown is that of --view; the colour and flux
// maps also mark the --probe points (P1, P2, ... in the order given) and
// `dew_point` on their scale, while the contour view stays the window's page
// as it has always been. The drawings and Qt are loaded on the first call,
// from qz1-pages.so beside the executable or in <libdir>/qz1 of its
// installation; when it cannot be loaded the call throws std::runtime_error
// naming the file and the loader's reason. Throws FileError when the file cannot be written and
// std::runtime_error when this build cannot draw pages or no installed font
// has the page's Japanese characters.
void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o,
                        std::optional<double> dew_point = std::nullopt);

}  // namespace qz1::cli
