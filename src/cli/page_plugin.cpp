// The page module (qz1-pages.so): the drawings of the results page and Qt,
// loaded by the batch command only when a run asks for a page.
#include "cli/page_plugin.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/page_output.h"
#include "render/fonts.h"
#include "render/results_page.h"
#include "text/text_file.h"

namespace qz1::cli {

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

namespace {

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

void draw_page(const ModelState& st, const PageRequest& r, const BatchOptions& o, std::optional<double> dew_point) {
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

}  // namespace

}  // namespace qz1::cli

namespace {

// A copy the caller releases with free(); null when even that fails.
char* copy_message(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int qz1_write_results_page(Qz1PageCall* call) {
  call->message = nullptr;
  if (call->version != QZ1_PAGE_PLUGIN_VERSION) {
    call->message = copy_message(("the page module was built for another qz1-batch (its interface " +
                                  std::to_string(QZ1_PAGE_PLUGIN_VERSION) + ", the command's " +
                                  std::to_string(call->version) + ")")
                                     .c_str());
    return call->status = QZ1_PAGE_WRONG_VERSION;
  }
  try {
    const std::optional<double> dew_point = call->has_dew_point ? std::optional<double>(call->dew_point) : std::nullopt;
    qz1::cli::draw_page(*call->state, *call->page, *call->options, dew_point);
    call->status = QZ1_PAGE_OK;
  } catch (const qz1::FileError& e) {
    call->message = copy_message(e.what());
    call->status = QZ1_PAGE_FILE_ERROR;
  } catch (const std::bad_alloc&) {
    call->status = QZ1_PAGE_OUT_OF_MEMORY;
  } catch (const std::exception& e) {
    call->message = copy_message(e.what());
    call->status = QZ1_PAGE_ERROR;
  }
  return call->status;
}
