#include "cli/page_output.h"

#include <stdexcept>

#if QZ1_BATCH_PAGES
#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "ui/results/results_page.h"
#endif

namespace qz1::cli {

#if QZ1_BATCH_PAGES

namespace {

// The drawings need an application object for their fonts. Without a display
// it runs on the offscreen platform.
void ensure_application() {
  if (QCoreApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "qz1-batch";
  static char* argv[] = {name, nullptr};
  // Qt's notes on its own set-up (no XDG_RUNTIME_DIR, fonts, the offscreen
  // platform) are not the user's business: only its errors reach stderr.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "qz1-batch: Qt: %s\n", text.toLocal8Bit().constData());
  });
  // Kept until the process ends: destroying it among the static destructors
  // would run after Qt's own clean-up.
  new QApplication(argc, argv);
  // Numbers in files and texts keep the "C" decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace

bool pages_available() { return true; }

void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o,
                        std::optional<double> dew_point) {
  ensure_application();
  ui::ResultsSettings s;
  s.tem_low = st.t_in >= st.t_out ? st.t_out : st.t_in;
  s.tem_high = st.t_in >= st.t_out ? st.t_in : st.t_out;
  s.contour_step = o.contour_step;
  s.view = o.view == PageView::Colour ? ui::ResultsView::Colour
           : o.view == PageView::Flux ? ui::ResultsView::Flux
                                      : ui::ResultsView::Contours;
  s.scale = o.scale == PageScale::BlueRed ? ui::ColourScale::BlueRed : ui::ColourScale::Viridis;
  s.isotherms_on_map = o.isotherms;
  s.flux_arrows = o.flux_arrows;
  // The marks belong to the maps: the contour page stays as it always was.
  if (s.view != ui::ResultsView::Contours) {
    s.dew_point = dew_point;
    for (size_t k = 0; k < o.probes.size(); ++k)
      s.probes.push_back({o.probes[k].x, o.probes[k].y, "P" + std::to_string(k + 1)});
  }
  if (r.pdf) ui::render_results_page_pdf(st, s, r.path);
  else ui::render_results_page_png(st, s, r.path, o.page_width, o.page_height);
}

#else

bool pages_available() { return false; }

void write_results_page(const ModelState&, const PageRequest&, const BatchOptions&, std::optional<double>) {
  throw std::runtime_error("this qz1-batch was built without the desktop program's drawings: --page is not available");
}

#endif

}  // namespace qz1::cli
