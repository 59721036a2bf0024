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

void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o) {
  ensure_application();
  ui::ResultsSettings s;
  s.tem_low = st.t_in >= st.t_out ? st.t_out : st.t_in;
  s.tem_high = st.t_in >= st.t_out ? st.t_in : st.t_out;
  s.contour_step = o.contour_step;
  if (r.pdf) ui::render_results_page_pdf(st, s, r.path);
  else ui::render_results_page_png(st, s, r.path, o.page_width, o.page_height);
}

#else

bool pages_available() { return false; }

void write_results_page(const ModelState&, const PageRequest&, const BatchOptions&) {
  throw std::runtime_error("this qz1-batch was built without the desktop program's drawings: --page is not available");
}

#endif

}  // namespace qz1::cli
