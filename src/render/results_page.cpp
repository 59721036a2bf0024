#include "render/results_page.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPdfWriter>
#include <algorithm>
#include <stdexcept>
#include <string>

#include "indicators/heat_field.h"
#include "render/colour_map.h"
#include "render/contours.h"
#include "render/model_figure.h"
#include "render/panels.h"
#include "text/format.h"
#include "text/text_file.h"

namespace qz1::ui {

namespace {

constexpr const char* kModelTitle = "■モデル図";
constexpr const char* kContourTitle = "■コンター線図";
constexpr const char* kTemperatureMapTitle = "■温度分布図";
constexpr const char* kFluxMapTitle = "■熱流密度図";
constexpr const char* kLegendTitle = "■凡例 (λ:熱伝導率[W/(mK)],Ra:空気層熱抵抗[㎡K/W])";

// Largest side of a rendered page image; beyond it the image would take
// gigabytes.
constexpr int kMaxImageSide = 10000;

// Text needs the fonts of a running QGuiApplication (the batch command makes
// one on the offscreen platform).
void require_gui_application() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw std::logic_error("rendering a results page needs a QGuiApplication (for example on the offscreen platform)");
}

std::string resistance_line(const ModelState& st) {
  return "室内側熱伝達抵抗:" + format_pattern(surfaceResistance(st, true), "#0.000") +
         "[㎡K/W]　外気側熱伝達抵抗:" + format_pattern(surfaceResistance(st, false), "#0.000") + "[㎡K/W]";
}

// Pen black and brush white: the state the page's texts start from.
void reset_pen_and_brush(Canvas& c) {
  c.set_pen_colour(kBlack);
  c.set_brush_colour(kWhite);
}

// The lower drawing of the view: the contour lines (with the probe points
// when the user marked some), or a colour map. The page has set s.field
// wherever a map or a probe needs it. True when the drawing marked the
// indoor point apart (kIndoorMarkLegend then goes beside its title).
bool draw_contours(Canvas& c, const ModelState& st, const ResultsSettings& s, const Box& b, int th) {
  if (s.view != ResultsView::Contours) return drawFieldMap(c, st, s, b, th);
  bool indoor = false;
  drawContours(c, st, b, s.contour_step, static_cast<double>(s.tem_low), static_cast<double>(s.tem_high), s.label_skip,
               s.contour_pen_width, &indoor);
  if (!s.probes.empty()) {
    drawProbeMarks(c, st, *s.field, s, b);
    // The coldest point's value again, in the contour labels' font, so that
    // no probe label covers it (the indoor point's too, before it).
    const int size = c.font_size();
    c.set_font_size(static_cast<int>(size / 1.1));
    const ContourField cf(st, b);
    const QRect area(b.x, b.y, b.w, b.h);
    const ColdestMark coldest = coldestMark(c, cf, area);
    if (indoor) drawColdestMark(c, indoorMark(c, cf, area, coldest));
    drawColdestMark(c, coldest);
    c.set_font_size(size);
  }
  return indoor;
}

// The legend of the indoor point's mark, from `at` on the title's line, in
// the mark's colour; the font colour is set back.
void indoor_legend(Canvas& c, const QPoint& at) {
  const Rgb colour = c.font_colour();
  c.set_font_colour(kIndoorMarkColour);
  c.text_out(at.x(), at.y(), std::string("　") + kIndoorMarkLegend);
  c.set_font_colour(colour);
}

const char* lower_title(const ResultsSettings& s) {
  switch (s.view) {
    case ResultsView::Colour:
      return kTemperatureMapTitle;
    case ResultsView::Flux:
      return kFluxMapTitle;
    default:
      return kContourTitle;
  }
}

// The range beside the lower drawing's title: the temperatures', or for the
// heat-flux map the largest |q|.
std::string lower_range(const ModelState& st, const ResultsSettings& s) {
  if (s.view != ResultsView::Flux) return temperature_range_text(st);
  return "(max:" + format_pattern(s.field->q_max, "#0.0") + " W/㎡)";
}

// Where the mark of results that no longer match their model goes: right
// after the file name, in the font the name was written with.
struct MarkPlace {
  QPoint at;
  CanvasFont font;
};

// The heading: the model's file. Returns where the mark would follow it.
MarkPlace heading(Canvas& c, const ModelState& st, const TextAt& at) {
  c.text_out(at.x, at.y, model_display_name(st));
  return MarkPlace{c.pen_pos(), c.font()};
}

// The mark, written last on a white ground: the section numbers of the wide
// printed layout's model figure reach up into the heading line and would
// otherwise run through it. The canvas's font and brush are set back.
void stale_mark(Canvas& c, const MarkPlace& place) {
  const CanvasFont font = c.font();
  const BrushStyle brush_style = c.brush_style();
  const Rgb brush = c.brush_colour();
  CanvasFont marked = place.font;
  marked.colour = kStaleMarkColour;
  marked.escapement = 0;
  c.set_font(marked);
  c.set_brush_colour(kWhite);
  c.text_out(place.at.x(), place.at.y(), std::string("　") + kStaleResultsMark);
  c.set_font(font);
  c.set_brush_colour(brush);
  c.set_brush_style(brush_style);
}

// The bridge panel 5 pixels below where the section panel left the position.
void bridge_after_section(Canvas& c, const ModelState& st, const Box& b) {
  drawBridgePanel(c, st, b.x, c.pen_pos().y() + 5, b.w, b.h);
}

QByteArray png_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw FileError("the page image could not be encoded as PNG");
  return bytes;
}

}  // namespace

PageLayout results_page_layout(PageForm form, int w, int h, int th) {
  PageLayout p;
  p.form = form;
  if (form == PageForm::Screen) {
    const int cw = w;
    const int ch = h;
    p.file_name = {10, 0};
    p.model_title = {10, th + 10};
    p.figure = {10, 2 * th + 10, cw * 5 / 12, ch * 5 / 12};
    p.contour_title = {10, ch / 2 + th + 10};
    p.contours = {10, ch / 2 + 2 * th + 10, cw * 5 / 12 - 3 * th, ch * 5 / 12 - 3 * th};
    p.legend_title = {cw / 2, th + 10};
    p.resistance_line = {cw / 2, static_cast<int>(2.5 * th + 10)};
    p.legend = {cw / 2, 4 * th + 10, static_cast<float>(cw / 2), static_cast<float>(ch * 5 / 12)};
    p.section_panel = {cw / 2, ch / 2 + th, cw / 2, ch / 4};
    p.bridge_panel = {cw / 2, -1, cw / 2, ch / 4};
    p.bridge_follows_section = true;
    return p;
  }
  const int pw = w;
  const int ph = h;
  const int L = pw / 13 + 10;
  p.file_name = {L, 0};
  p.model_title = {L, 2 * th};
  if (form == PageForm::PrintTall) {
    p.figure = {L, 3 * th + 10, pw * 5 / 12, ph * 5 / 12};
    p.contour_title = {L, ph / 2 + 10};
    p.contours = {L, th + ph / 2 + 10, pw * 5 / 12 - 3 * th, ph * 5 / 12 - 3 * th};
    p.legend_title = {pw / 2, th + 10};
    p.resistance_line = {pw / 2, static_cast<int>(2.5 * th + 10)};
    p.legend = {pw / 2, 4 * th + 10, static_cast<float>(pw / 2), static_cast<float>(ph * 5 / 12)};
    p.section_panel = {pw / 2, ph / 2 + th, pw / 2, ph / 4};
    p.bridge_panel = {pw / 2, -1, pw / 2, ph / 4};
    p.bridge_follows_section = true;
    return p;
  }
  p.figure = {L, 2 * th + 10, pw * 11 / 13, ph / 4};
  p.legend_title = {L, static_cast<int>(2.5 * th + 10 + ph / 4)};
  p.resistance_line = {L, 4 * th + ph / 4 + 10};
  p.legend = {L, static_cast<int>(5.5 * th + 10 + ph / 4 + 2), static_cast<float>(pw),
              static_cast<float>(ph / 8 - 0.5 * th)};
  p.section_panel = {L, static_cast<int>(5.5 * th + 10 + ph / 4 + ph / 8), pw * 11 / 13, ph / 8};
  p.contour_title = {L, 3 * th + ph / 2 + 9};
  p.contours = {L, 4 * th + ph / 2 + 10, pw * 11 / 13 - 3 * th, ph / 4 - 3 * th};
  p.bridge_panel = {L, ph / 2 + ph / 4 + 2 * th + 10, pw * 11 / 13, ph / 8 - th};
  p.contour_pen_extra = 1;
  return p;
}

PageForm print_form(const ModelState& st, int pw, int /*ph*/) {
  return fitScale(st, static_cast<float>(pw), static_cast<float>(pw)) > 0 ? PageForm::PrintWide : PageForm::PrintTall;
}

std::string temperature_range_text(const ModelState& st) {
  float highest = -999.0f;
  float lowest = 999.0f;
  const int n = std::min(st.mesh.nnode, st.solution.tem.size());
  for (int k = 0; k < n; ++k) {
    if (highest < st.solution.tem[k]) highest = st.solution.tem[k];
    if (lowest > st.solution.tem[k]) lowest = st.solution.tem[k];
  }
  return "(min:" + format_pattern(lowest, "#0") + ",  max:" + format_pattern(highest, "#0") + ")";
}

void drawResultsPage(Canvas& c, const ModelState& st, ResultsSettings& settings, PageForm form, int w, int h,
                     const ResultsChanges& changes) {
  const int th = c.text_height("図");
  const PageLayout p = results_page_layout(form, w, h, th);
  // The maps and the probe points read the field: computed once for the
  // page unless the caller keeps it.
  HeatField own_field;
  struct KeepField {
    ResultsSettings& s;
    const HeatField* kept;
    ~KeepField() { s.field = kept; }
  } keep{settings, settings.field};
  if (!settings.field && (settings.view != ResultsView::Contours || !settings.probes.empty())) {
    own_field = compute_heat_field(st);
    settings.field = &own_field;
  }
  const std::string range = lower_range(st, settings);
  const char* const title = lower_title(settings);
  // What is greyed when the results no longer match the model.
  const bool old_calculation = changes.any();
  const bool old_sections = changes.sections();

  if (form == PageForm::PrintWide) {
    reset_pen_and_brush(c);
    const MarkPlace mark = heading(c, st, p.file_name);
    c.text_out(p.model_title.x, p.model_title.y, kModelTitle);
    drawModelFigure(c, st, p.figure, kBlack);
    reset_pen_and_brush(c);
    c.text_out(p.legend_title.x, p.legend_title.y, kLegendTitle);
    c.text_out(p.resistance_line.x, p.resistance_line.y, resistance_line(st));
    drawLegend(c, st, p.legend.x, p.legend.y, p.legend.w, p.legend.h);
    reset_pen_and_brush(c);
    c.set_faded(old_sections);
    drawSectionPanel(c, st, p.section_panel.x, p.section_panel.y, p.section_panel.w, p.section_panel.h);
    reset_pen_and_brush(c);
    c.set_faded(old_calculation);
    c.text_out(p.contour_title.x, p.contour_title.y, std::string(title) + range);
    const QPoint after_title = c.pen_pos();
    // The printed contour lines one pixel thicker, set back at once.
    settings.contour_pen_width += p.contour_pen_extra;
    const bool indoor = draw_contours(c, st, settings, p.contours, th);
    settings.contour_pen_width -= p.contour_pen_extra;
    if (indoor) indoor_legend(c, after_title);
    drawBridgePanel(c, st, p.bridge_panel.x, p.bridge_panel.y, p.bridge_panel.w, p.bridge_panel.h);
    c.set_faded(false);
    if (old_calculation) stale_mark(c, mark);
    return;
  }

  // Screen and tall page: the same arrangement; only the first reset differs.
  if (form == PageForm::PrintTall) reset_pen_and_brush(c);
  const MarkPlace mark = heading(c, st, p.file_name);
  if (form == PageForm::Screen) reset_pen_and_brush(c);
  c.text_out(p.model_title.x, p.model_title.y, kModelTitle);
  drawModelFigure(c, st, p.figure, kBlack);
  reset_pen_and_brush(c);
  c.set_faded(old_calculation);
  c.text_out(p.contour_title.x, p.contour_title.y, title);
  c.write(range);
  const QPoint after_title = c.pen_pos();
  if (draw_contours(c, st, settings, p.contours, th)) indoor_legend(c, after_title);
  c.set_faded(false);
  reset_pen_and_brush(c);
  c.text_out(p.legend_title.x, p.legend_title.y, kLegendTitle);
  c.text_out(p.resistance_line.x, p.resistance_line.y, resistance_line(st));
  drawLegend(c, st, p.legend.x, p.legend.y, p.legend.w, p.legend.h);
  reset_pen_and_brush(c);
  c.set_faded(old_sections);
  drawSectionPanel(c, st, p.section_panel.x, p.section_panel.y, p.section_panel.w, p.section_panel.h);
  c.set_faded(old_calculation);
  bridge_after_section(c, st, p.bridge_panel);
  c.set_faded(false);
  if (old_calculation) stale_mark(c, mark);
}

void print_results_page(QPaintDevice& device, const ModelState& st, ResultsSettings& settings,
                        const ResultsChanges& changes) {
  const int pw = device.width();
  const int ph = device.height();
  Canvas c(device);
  drawResultsPage(c, st, settings, print_form(st, pw, ph), pw, ph, changes);
}

void render_results_page_png(const ModelState& st, const ResultsSettings& settings, const std::string& path, int width,
                             int height) {
  require_gui_application();
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
    throw std::invalid_argument("page size " + std::to_string(width) + " x " + std::to_string(height) +
                                ": width and height must be 1 to " + std::to_string(kMaxImageSide) + " pixels");
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull())
    throw std::runtime_error("no memory for a page image of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels");
  image.fill(Qt::white);
  ResultsSettings s = settings;
  {
    Canvas c(image);
    drawResultsPage(c, st, s, PageForm::Screen, width, height);
  }
  const QByteArray bytes = png_bytes(image);
  write_file_atomic(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void render_results_page_pdf(const ModelState& st, const ResultsSettings& settings, const std::string& path) {
  require_gui_application();
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator("QZ1");
    writer.setTitle(QString::fromUtf8(st.model_file_name));
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    ResultsSettings s = settings;
    print_results_page(writer, st, s);
  }
  if (bytes.isEmpty()) throw FileError("the PDF page could not be produced");
  write_file_atomic(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QImage model_figure_bitmap(const ModelState& st, int w, int h, Rgb colour) {
  w = std::clamp(w, 0, kMaxImageSide);
  h = std::clamp(h, 0, kMaxImageSide);
  QImage image(w + 8, h + 8, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    Canvas c(image);
    drawModelFigurePlain(c, st, Box{3, 3, w, h}, colour);
  }
  return image;
}

}  // namespace qz1::ui
