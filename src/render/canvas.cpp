/*
 * Paints lines, texts, rectangles and fills through a QPainter, keeping pen, brush, font and
 * position in its own fields and handing them to the painter at the moment of drawing. Fonts are
 * realised lazily: a change of family or height drops the cached font and metrics, and the next
 * measurement or text output builds them again. Colours pass through paint_colour, which applies
 * fading, except in set_pixel and flood_fill. These two and pixel need the image pointer, which
 * stays null for other targets.
 */
#include "render/canvas.h"

#include <QImage>
#include <QPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "render/fonts.h"

namespace qz1::ui {

namespace {

// Shifts the 0xRRGGBB value apart into red, green and blue; bits above the lowest 24 are ignored.
QColor to_qcolor(Rgb c) {
  return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
}

// Heights beyond this many pixels are taken as this many: nothing the
// drawings do needs more, and a font of absurd size would only waste memory.
constexpr int kMaxFontPixels = 4000;

}  // namespace

// The product is formed in 64 bits, so two large ints do not overflow before the division; the
// quotient must still fit an int. A divisor of 0 gives -1. For 5·1/2 the quotient is 2 with
// remainder 1; twice the remainder reaches the divisor, so the result is 3, and -5·1/2 gives -3 in
// the same way.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b;
  long long q = p / c;
  long long r = p % c;
  // Round half away from zero.
  if (2 * std::llabs(r) >= std::llabs(static_cast<long long>(c))) q += ((p < 0) != (c < 0)) ? -1 : 1;
  return static_cast<int>(q);
}

Canvas::Canvas(QPaintDevice& device) {
  own_painter_ = std::make_unique<QPainter>();
  if (!own_painter_->begin(&device)) throw std::runtime_error("the drawing target cannot be painted on");
  painter_ = own_painter_.get();
  // Only an image device gives pixel access. The device type is asked first because the cast
  // itself checks nothing.
  if (device.devType() == QInternal::Image) image_ = static_cast<QImage*>(&device);
  init(&device);
}

// The caller keeps ownership of both painter and image, which must outlive the canvas. The
// destructor does not end this painter.
Canvas::Canvas(QPainter& painter, QImage* image) : painter_(&painter), image_(image) {
  init(painter.device());
}

Canvas::~Canvas() {
  if (own_painter_ && own_painter_->isActive()) own_painter_->end();
}

void Canvas::init(QPaintDevice* device) {
  if (device) {
    // A device that reports no usable resolution, or no device at all, leaves the preset 96.
    int d = device->logicalDpiY();
    if (d > 0) dpi_ = d;
  }
  // Smoothed edges would leave blended pixels that equal neither the line nor the ground colour,
  // and flood_fill compares colours exactly.
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setRenderHint(QPainter::TextAntialiasing, false);
  // Has to come after dpi_ is set, as the default depends on it: -12 at 96 dpi, -75 at 600 dpi.
  font_.height = default_font_height();
}

int Canvas::default_font_height() const {
  return -mul_div(9, dpi_, 72);
}

void Canvas::set_brush_colour(Rgb c) {
  brush_colour_ = c;
  if (brush_style_ == BrushStyle::Clear) brush_style_ = BrushStyle::Solid;
}

void Canvas::set_font(const CanvasFont& f) {
  // Colour and escapement are applied in text_out and do not enter the realised font, so changing
  // them keeps the cache. Font and metrics are dropped together because the metrics are measured
  // from the font.
  if (f.families != font_.families || f.height != font_.height) {
    qfont_.reset();
    metrics_.reset();
  }
  font_ = f;
}

void Canvas::set_font_height(int h) {
  CanvasFont f = font_;
  f.height = h;
  set_font(f);
}

int Canvas::font_size() const {
  // The inverse of set_font_size up to rounding: at 96 dpi a height of -12 gives 9, and size 9
  // gives -12 again.
  return -mul_div(font_.height, 72, dpi_);
}

void Canvas::set_font_size(int size) {
  set_font_height(-mul_div(size, dpi_, 72));
}

QStringList Canvas::font_families() const {
  return font_.families.isEmpty() ? ui_font_families() : font_.families;
}

// Builds the font on first use after a change and returns the cached one until set_font drops it.
// The reference is valid until then.
const QFont& Canvas::qfont() {
  if (qfont_) return *qfont_;
  QFont f;
  QStringList fams = font_families();
  if (!fams.isEmpty()) f.setFamilies(fams);
  f.setWeight(QFont::Normal);
  // Glyphs without antialiasing: a text drawn twice at the same place leaves
  // the same pixels as once, whatever the brush.
  f.setStyleStrategy(QFont::NoAntialias);
  int h = font_.height == 0 ? default_font_height() : font_.height;
  if (h < 0) {
    f.setPixelSize(std::min(-h, kMaxFontPixels));
  } else {
    // A cell height: find the character height whose ascent + descent is h.
    h = std::min(h, kMaxFontPixels);
    constexpr int kRef = 200;
    f.setPixelSize(kRef);
    // Measures the cell at a reference size and scales in proportion. If 200 pixels give a cell of
    // 240, a wanted cell of 20 starts at 20·200/240, rounded to 17. Real heights do not scale
    // exactly, so the loop below steps down until the cell fits or one pixel is reached.
    int ref_cell = QFontMetrics(f, painter_->device()).height();
    int px = ref_cell > 0 ? static_cast<int>(std::lround(static_cast<double>(h) * kRef / ref_cell)) : h;
    px = std::max(px, 1);
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f, painter_->device()).height() > h) f.setPixelSize(--px);
  }
  qfont_ = f;
  return *qfont_;
}

const QFontMetrics& Canvas::metrics() {
  if (!metrics_) metrics_.emplace(qfont(), painter_->device());
  return *metrics_;
}

Rgb Canvas::fade(Rgb c) {
  auto part = [c](int shift) {
    const int v = static_cast<int>((c >> shift) & 0xFF);
    // Integer arithmetic cuts the fraction off: a channel of 128 becomes 128 + 127·11/20 = 128 +
    // 69 = 197. The result stays within 0..255, so the channels cannot run into each other.
    return static_cast<Rgb>(v + (255 - v) * 11 / 20) << shift;
  };
  return part(16) | part(8) | part(0);
}

QColor Canvas::paint_colour(Rgb c) const {
  return to_qcolor(faded_ ? fade(c) : c);
}

// Runs before each line and drawn outline, since the setters only store values. A width below 1 is
// painted as 1. The painter's brush is switched off because rectangle fills the inside itself
// before it draws the outline.
void Canvas::apply_pen() {
  QPen pen(paint_colour(pen_colour_));
  pen.setWidth(std::max(pen_width_, 1));
  pen.setStyle(pen_style_ == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
  if (pen_width_ > 1) {
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  } else {
    pen.setCapStyle(Qt::SquareCap);
  }
  painter_->setPen(pen);
  painter_->setBrush(Qt::NoBrush);
}

void Canvas::line_to(int x, int y) {
  apply_pen();
  painter_->drawLine(pos_, QPoint(x, y));
  pos_ = QPoint(x, y);
}

int Canvas::text_width(const std::string& text) {
  return metrics().horizontalAdvance(QString::fromUtf8(text));
}

// The height is that of the font's cell and does not depend on the text, so an empty string has it
// too.
int Canvas::text_height(const std::string&) {
  return metrics().height();
}

void Canvas::text_out(int x, int y, const std::string& text) {
  const QString s = QString::fromUtf8(text);
  const int w = text_width(text);
  const int h = text_height(text);
  const QFontMetrics& fm = metrics();
  // The shift and rotation below apply to this text alone; without the matching restore, later
  // drawing would be displaced.
  painter_->save();
  painter_->translate(x, y);
  // Escapement counts tenths of a degree counter-clockwise, while QPainter turns clockwise for
  // positive angles: 900 becomes -90 degrees.
  if (font_.escapement != 0) painter_->rotate(-font_.escapement / 10.0);
  if (brush_style_ == BrushStyle::Solid && w > 0) painter_->fillRect(QRect(0, 0, w, h), paint_colour(brush_colour_));
  painter_->setFont(qfont());
  painter_->setPen(paint_colour(font_.colour));
  // drawText places the baseline, so the ascent is added to bring the top of the cell to the given
  // point.
  painter_->drawText(QPoint(0, fm.ascent()), s);
  painter_->restore();
  if (font_.escapement == 0) text_bottom_ = std::max(text_bottom_, y + h);
  // The position moves right by the text width even when the text is rotated.
  pos_ = QPoint(x + w, y);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  const int w = x2 - x1;
  const int h = y2 - y1;
  if (w == 0 || h == 0) return;
  // Corners (10, 10) and (14, 13) give w = 4 and h = 3: the outline takes columns 10..13 and rows
  // 10..12, and the brush fills the two pixels in between. With a width or height of 2 or less
  // there is no inside, and the outline covers everything.
  if (pen_width_ <= 1 && pen_style_ == PenStyle::Solid) {
    // The common case, pixel by pixel: the outline is the outer ring of the
    // covered pixels, the brush fills the rest.
    if (brush_style_ == BrushStyle::Solid && w > 2 && h > 2)
      painter_->fillRect(QRect(x1 + 1, y1 + 1, w - 2, h - 2), paint_colour(brush_colour_));
    const QColor pc = paint_colour(pen_colour_);
    painter_->fillRect(QRect(x1, y1, w, 1), pc);
    painter_->fillRect(QRect(x1, y2 - 1, w, 1), pc);
    painter_->fillRect(QRect(x1, y1, 1, h), pc);
    painter_->fillRect(QRect(x2 - 1, y1, 1, h), pc);
    return;
  }
  if (brush_style_ == BrushStyle::Solid) painter_->fillRect(QRect(x1, y1, w, h), paint_colour(brush_colour_));
  apply_pen();
  // drawRect with a one-pixel pen reaches one pixel beyond the given size, so w - 1 and h - 1 keep
  // the right and bottom edges exclusive.
  painter_->drawRect(QRect(x1, y1, w - 1, h - 1));
}

std::optional<Rgb> Canvas::pixel(int x, int y) const {
  if (!image_ || !image_->valid(x, y)) return std::nullopt;
  // The mask removes the alpha byte, so the value compares directly with Rgb constants.
  return static_cast<Rgb>(image_->pixel(x, y) & 0xFFFFFFu);
}

void Canvas::set_pixel(int x, int y, Rgb c) {
  if (!image_ || !image_->valid(x, y)) return;
  painter_->fillRect(QRect(x, y, 1, 1), to_qcolor(c));
}

void Canvas::flood_fill(int x, int y, Rgb colour, FillStyle style) {
  if (!image_ || !image_->valid(x, y)) return;
  const int W = image_->width();
  const int H = image_->height();
  auto at = [&](int px, int py) { return static_cast<Rgb>(image_->pixel(px, py) & 0xFFFFFFu); };
  auto inside = [&](int px, int py) {
    return style == FillStyle::Surface ? at(px, py) == colour : at(px, py) != colour;
  };
  // Nothing is filled when the start pixel does not belong to the region: it has another colour
  // with Surface, or is itself the border colour with Border.
  if (!inside(x, y)) return;

  // Scan-line fill over the image as it stands; the spans are painted at the
  // end, so reading never sees a half-filled region.
  std::vector<uint8_t> done(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
  struct Span {
    int y, x1, x2;
  };
  std::vector<Span> spans;
  std::vector<QPoint> stack{QPoint(x, y)};
  while (!stack.empty()) {
    QPoint p = stack.back();
    stack.pop_back();
    const int py = p.y();
    // Several seeds can lead to the same run, so one popped later may already be covered and is
    // dropped.
    if (done[static_cast<size_t>(py) * W + p.x()] || !inside(p.x(), py)) continue;
    int l = p.x();
    int r = p.x();
    while (l > 0 && !done[static_cast<size_t>(py) * W + l - 1] && inside(l - 1, py)) --l;
    while (r < W - 1 && !done[static_cast<size_t>(py) * W + r + 1] && inside(r + 1, py)) ++r;
    // Marked at once, before the neighbouring rows are looked at, so a pixel enters one span at
    // most and the loop comes to an end.
    for (int i = l; i <= r; ++i) done[static_cast<size_t>(py) * W + i] = 1;
    spans.push_back({py, l, r});
    for (int ny : {py - 1, py + 1}) {
      if (ny < 0 || ny >= H) continue;
      // One seed per run of fillable pixels next to the span.
      bool in_run = false;
      // For a span 3..9 whose neighbouring row is blocked at 6, seeds go to 3 and 7. A seed's run
      // may extend beyond the span; the widening above finds its full length when the seed is
      // popped.
      for (int i = l; i <= r; ++i) {
        bool ok = !done[static_cast<size_t>(ny) * W + i] && inside(i, ny);
        if (ok && !in_run) stack.push_back(QPoint(i, ny));
        in_run = ok;
      }
    }
  }
  // The brush colour is used whatever the brush style is, so a clear brush still fills.
  const QColor fill = to_qcolor(brush_colour_);
  for (const Span& s : spans) painter_->fillRect(QRect(s.x1, s.y, s.x2 - s.x1 + 1, 1), fill);
}

}  // namespace qz1::ui
