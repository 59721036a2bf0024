#include "cli/page_output.h"

#include <stdexcept>
#include <string>
#include <string_view>

#if QZ1_BATCH_PAGES
#include <QFontMetrics>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "render/fonts.h"
#include "render/results_page.h"
#endif

namespace qz1::cli {

#if QZ1_BATCH_PAGES

namespace {

// The drawings need an application object for their fonts. Pages never need
// a display, so it always runs on the offscreen platform, whatever
// QT_QPA_PLATFORM says: a session's xcb or wayland without its display (or a
// misspelt name) would otherwise end the process inside Qt.
void ensure_application() {
  if (QCoreApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "qz1-batch";
  static char* argv[] = {name, nullptr};
  // Qt's notes on its own set-up (no XDG_RUNTIME_DIR, fonts, the offscreen
  // platform) are not the user's business: only its errors reach stderr.
  // A fatal error (the offscreen platform itself cannot start, for instance
  // when QT_QPA_PLATFORM_PLUGIN_PATH leads elsewhere) would abort; instead the
  // command ends with its message and the status of a page that cannot be
  // written. The report and the other files written before stay.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
      std::fprintf(stderr, "qz1-batch: Qt: %s\n", text.toLocal8Bit().constData());
    if (type == QtFatalMsg) {
      std::fputs(
          "qz1-batch: error (drawing the results page): Qt cannot start its offscreen platform; "
          "check the Qt installation (the platforms plugin folder)\n",
          stderr);
      std::fflush(stderr);
      std::_Exit(kPageFailureStatus);
    }
  });
  // Kept until the process ends: destroying it among the static destructors
  // would run after Qt's own clean-up.
  new QGuiApplication(argc, argv);
  // Numbers in files and texts keep the "C" decimal point.
  std::setlocale(LC_NUMERIC, "C");
}

// The characters the page's texts need beyond Latin: its Japanese labels.
constexpr char16_t kJapaneseSample[] = u"温度計算結果熱流";

}  // namespace

bool pages_available() {
  return true;
}

std::string missing_page_font() {
  ensure_application();
  const QFontMetrics metrics(ui::ui_font(12));
  for (char16_t c : std::u16string_view(kJapaneseSample))
    if (!metrics.inFont(QChar(c)))
      return "no installed font has the Japanese characters of the page (such as '" + QString(QChar(c)).toStdString() +
             "'), which would be drawn as empty boxes; install a Japanese font, "
             "for example the package fonts-ipafont-gothic";
  return {};
}

void write_results_page(const ModelState& st, const PageRequest& r, const BatchOptions& o,
                        std::optional<double> dew_point) {
  ensure_application();
  if (const std::string missing = missing_page_font(); !missing.empty()) throw std::runtime_error(missing);
  ui::ResultsSettings s;
  s.tem_low = st.input.t_in >= st.input.t_out ? st.input.t_out : st.input.t_in;
  s.tem_high = st.input.t_in >= st.input.t_out ? st.input.t_in : st.input.t_out;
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
  if (r.pdf)
    ui::render_results_page_pdf(st, s, r.path);
  else
    ui::render_results_page_png(st, s, r.path, o.page_width, o.page_height);
}

#else

bool pages_available() {
  return false;
}

std::string missing_page_font() {
  return {};
}

void write_results_page(const ModelState&, const PageRequest&, const BatchOptions&, std::optional<double>) {
  throw std::runtime_error("this qz1-batch was built without the desktop program's drawings: --page is not available");
}

#endif

}  // namespace qz1::cli
