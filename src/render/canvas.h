// The drawing surface of the results window, the printer page and the
// bitmaps: one class over QPainter with the state the drawings work with — a
// current position that lines end at and text output leaves at the right end
// of the text, pen, brush and font state with character and cell heights,
// upward text, and pixel access with flood fill on images.
//
// Geometry rules, the same on every target:
// - Coordinates are whole device pixels and nothing is antialiased, text
//   included, so every drawing hits the same pixels every time.
// - line_to draws both end points and leaves the current position at the end.
// - rectangle(x1, y1, x2, y2) covers the pixels x1..x2-1 and y1..y2-1: the
//   right and bottom edges are exclusive. The outline uses the pen, the inside
//   the brush (unless the brush is clear). An empty rectangle (x1 == x2 or
//   y1 == y2) draws nothing; reversed corners are swapped first.
// - text_out(x, y, s) puts the top-left corner of the text's cell at (x, y)
//   and leaves the current position at (x + text_width(s), y). With a solid
//   brush the cell is first filled with the brush colour; with a clear brush
//   the text has no background.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPoint>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QImage;
class QPaintDevice;

namespace qz1::ui {

// A colour as 0xRRGGBB, the form the material table keeps.
using Rgb = uint32_t;
inline constexpr Rgb kBlack = 0x000000;
inline constexpr Rgb kWhite = 0xFFFFFF;
inline constexpr Rgb kRed = 0xFF0000;
inline constexpr Rgb kBlue = 0x0000FF;
// Background of text fields in the legend: the window colour of the desktop.
inline constexpr Rgb kWindowBackground = 0xFFFFFF;

// A box in device pixels: left, top, width, height.
struct Box {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  bool operator==(const Box&) const = default;
};

enum class PenStyle { Solid, Dot };
enum class BrushStyle { Solid, Clear };
// Flood fill: Surface fills the region of the given colour around the start
// pixel; Border fills the region bounded by the given colour.
enum class FillStyle { Surface, Border };

// The font state of a canvas.
struct CanvasFont {
  QStringList families;  // tried in order; empty: the program's window font families
  // Negative: the character height (em size) in pixels. Positive: the cell
  // height (ascent + descent) in pixels. 0: the default height of the canvas.
  int height = -12;
  Rgb colour = kBlack;
  // Direction of the text in tenths of a degree counter-clockwise; 900 makes
  // the text run upwards from its reference point, its top facing left.
  int escapement = 0;
  bool operator==(const CanvasFont&) const = default;
};

// Windows-style MulDiv: a·b/c rounded to the nearest integer, halves away
// from zero.
int mul_div(int a, int b, int c);

class Canvas {
 public:
  // Paints on `device` with a painter of its own, which ends with the canvas.
  // An image target (QImage) also allows pixel access and flood fill. Throws
  // std::runtime_error when the device cannot be painted on.
  explicit Canvas(QPaintDevice& device);
  // Paints through a painter that is already active; `image`, when given, is
  // the image that painter paints on (for pixel access).
  explicit Canvas(QPainter& painter, QImage* image = nullptr);
  virtual ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // Logical dots per inch of the target (96 for images and most screens, the
  // printer's resolution for a page).
  int dpi() const { return dpi_; }
  // The font height of 9 points on this target: -MulDiv(9, dpi, 72).
  int default_font_height() const;

  // ---- pen ----
  void set_pen_colour(Rgb c) { pen_colour_ = c; }
  Rgb pen_colour() const { return pen_colour_; }
  void set_pen_width(int w) { pen_width_ = w; }
  int pen_width() const { return pen_width_; }
  void set_pen_style(PenStyle s) { pen_style_ = s; }
  PenStyle pen_style() const { return pen_style_; }

  // ---- brush ----
  // Setting a colour makes a clear brush solid again, as the desktop canvas
  // the drawings were made for does.
  void set_brush_colour(Rgb c);
  Rgb brush_colour() const { return brush_colour_; }
  void set_brush_style(BrushStyle s) { brush_style_ = s; }
  BrushStyle brush_style() const { return brush_style_; }

  // ---- font ----
  const CanvasFont& font() const { return font_; }
  void set_font(const CanvasFont& f);
  int font_height() const { return font_.height; }
  void set_font_height(int h);
  void set_font_colour(Rgb c) { font_.colour = c; }
  Rgb font_colour() const { return font_.colour; }
  // The size in points: -MulDiv(height, 72, dpi), so a character height gives
  // a positive size and a cell height a negative one.
  int font_size() const;
  // Sets the height to -MulDiv(size, dpi, 72).
  void set_font_size(int size);
  // The families the font is realised from (the first installed one wins).
  QStringList font_families() const;

  // ---- faded drawing ----
  // While on, lines, rectangles and texts are painted in their colours mixed
  // with white (fade()), so that results that no longer match their model
  // stand out as greyed beside the rest. The colour state itself, pixel
  // access and flood fill are left as they are.
  void set_faded(bool on) { faded_ = on; }
  bool faded() const { return faded_; }
  // The colour a faded drawing paints for `c`: 55 % of the way to white
  // (black becomes 0x8C8C8C, red 0xFF8C8C; white stays white).
  static Rgb fade(Rgb c);

  // ---- position and drawing ----
  QPoint pen_pos() const { return pos_; }
  void move_to(int x, int y) { pos_ = QPoint(x, y); }
  virtual void line_to(int x, int y);
  virtual void text_out(int x, int y, const std::string& text);
  // The lowest pixel row that upright text has reached (text_out), -1 before
  // any: how far the lines of a page run down.
  int text_bottom() const { return text_bottom_; }
  // Text at the current position.
  void write(const std::string& text) { text_out(pos_.x(), pos_.y(), text); }
  virtual int text_width(const std::string& text);
  virtual int text_height(const std::string& text);
  virtual void rectangle(int x1, int y1, int x2, int y2);

  // ---- pixels (image targets only; elsewhere reads give nothing and writes
  // do nothing) ----
  bool has_pixels() const { return image_ != nullptr; }
  std::optional<Rgb> pixel(int x, int y) const;
  void set_pixel(int x, int y, Rgb c);
  // 4-neighbour flood fill with the brush colour from (x, y); iterative, so
  // any region size works.
  void flood_fill(int x, int y, Rgb colour, FillStyle style);

  QPainter& painter() { return *painter_; }

 private:
  void init(QPaintDevice* device);
  void apply_pen();
  // The colour painted for `c`: itself, or faded while faded drawing is on.
  QColor paint_colour(Rgb c) const;
  const QFont& qfont();
  const QFontMetrics& metrics();

  std::unique_ptr<QPainter> own_painter_;
  QPainter* painter_ = nullptr;
  QImage* image_ = nullptr;
  int dpi_ = 96;

  Rgb pen_colour_ = kBlack;
  int pen_width_ = 1;
  PenStyle pen_style_ = PenStyle::Solid;
  Rgb brush_colour_ = kWhite;
  BrushStyle brush_style_ = BrushStyle::Solid;
  CanvasFont font_;
  QPoint pos_;
  bool faded_ = false;
  int text_bottom_ = -1;

  // The realised font and its metrics, rebuilt when the font state changes.
  std::optional<QFont> qfont_;
  std::optional<QFontMetrics> metrics_;
};

}  // namespace qz1::ui
