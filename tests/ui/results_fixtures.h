// Small fixtures for the results drawings: a canvas that records what is
// drawn (optionally with simple fixed text metrics, so positions can be worked
// out by hand), and models whose calculation mesh is the model grid itself
// with node temperatures given by a function.
#pragma once

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "render/canvas.h"

namespace qz1::ui::test {

struct LineRec {
  QPoint from;
  QPoint to;
  Rgb colour = 0;
  int width = 0;
  PenStyle style = PenStyle::Solid;
};

struct TextRec {
  int x = 0;
  int y = 0;
  std::string text;
  int font_height = 0;
  int escapement = 0;
  Rgb font_colour = 0;
  BrushStyle brush = BrushStyle::Solid;
  Rgb brush_colour = 0;
};

struct RectRec {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Rgb pen = 0;
  Rgb brush = 0;
};

// The image a RecordingCanvas owns, made before the canvas starts painting.
struct OwnedImage {
  QImage owned;
};

// Draws on an image (a white one of its own, or the caller's) and records
// every line, text and rectangle. With fixed metrics, a text is |font height|
// pixels high (12 for height 0) and every character half as wide.
class RecordingCanvas : private OwnedImage, public Canvas {
 public:
  RecordingCanvas(int width, int height, bool fixed_metrics);
  explicit RecordingCanvas(QImage& image, bool fixed_metrics = false);
  const QImage& image() const { return *target_; }

  void line_to(int x, int y) override;
  void text_out(int x, int y, const std::string& text) override;
  int text_width(const std::string& text) override;
  int text_height(const std::string& text) override;
  void rectangle(int x1, int y1, int x2, int y2) override;

  // Texts equal to `text`, in drawing order.
  std::vector<TextRec> texts_equal(const std::string& text) const;
  // The first text that starts with `prefix`; fails the test when none.
  TextRec text_starting(const std::string& prefix) const;

  std::vector<LineRec> lines;
  std::vector<TextRec> texts;
  std::vector<RectRec> rects;

 private:
  const QImage* target_;
  bool fixed_;
};

// Number of characters (code points) of a UTF-8 text.
int code_points(const std::string& s);

// A checked-looking grid model without the model check: inner column widths,
// inner row heights from the top, and the symbol rows of the whole model
// (border included) from the top. Every section gets u = -1 (none shown).
void build_grid_model(ModelState& st, const std::vector<float>& widths, const std::vector<float>& heights_top_down,
                      const std::vector<std::string>& rows);

// The calculation mesh of a grid model, one mesh cell per model cell, with the
// nodes numbered as the calculation numbers them and the node temperatures
// temperature(i, j) for node (i, j).
void build_unit_mesh(ModelState& st, const std::function<float(int i, int j)>& temperature);

// Pixels of exactly this colour in the image.
int count_colour(const QImage& image, Rgb colour);

// Path of a file of the examples folder.
std::string example_path(const std::string& name);

// Opens an example, checks it, computes the average transmittance and solves
// it; the material colours are the defaults.
void solve_example(ModelState& st, const std::string& name);

}  // namespace qz1::ui::test
