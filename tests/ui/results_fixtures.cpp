/*
 * Records what the drawing code puts on a canvas and prepares the models it draws. RecordingCanvas
 * notes each call and then passes it to Canvas, so a test can check both the records and the
 * pixels. Hand-made models need build_grid_model first and build_unit_mesh second, because the
 * mesh copies the grid's cells and lengths. solve_example instead takes a file through the
 * program's own check and solver. Both ways fill the same ModelState.
 */
#include "results_fixtures.h"

#include <gtest/gtest.h>

#include "indicators/average_transmittance.h"
#include "materials/material_table.h"
#include "model/main_form_state.h"
#include "model/model_check.h"
#include "model/model_file.h"
#include "solver/calc_driver.h"
#include "solver/mesh.h"

namespace qz1::ui::test {

namespace {

// A new QImage has undefined pixels, so the fill is needed before anything is drawn or counted.
QImage white_image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  return image;
}

}  // namespace

// OwnedImage is the first base class, so the image exists before Canvas receives it. target_
// points into this same object.
RecordingCanvas::RecordingCanvas(int width, int height, bool fixed_metrics)
    : OwnedImage{white_image(width, height)}, Canvas(owned), target_(&owned), fixed_(fixed_metrics) {}

// The caller's image must outlive the canvas; the owned one stays null.
RecordingCanvas::RecordingCanvas(QImage& image, bool fixed_metrics)
    : OwnedImage{}, Canvas(image), target_(&image), fixed_(fixed_metrics) {}

void RecordingCanvas::line_to(int x, int y) {
  // Recorded before the base call, while pen_pos() is still the start of the line.
  lines.push_back({pen_pos(), QPoint(x, y), pen_colour(), pen_width(), pen_style()});
  Canvas::line_to(x, y);
}

void RecordingCanvas::text_out(int x, int y, const std::string& text) {
  texts.push_back({x, y, text, font_height(), font().escapement, font_colour(), brush_style(), brush_colour()});
  Canvas::text_out(x, y, text);
}

int RecordingCanvas::text_width(const std::string& text) {
  if (!fixed_) return Canvas::text_width(text);
  // Full-width and Latin characters count alike: at height 12, "0.5000" is 6 × 6 = 36 wide. The
  // halving is an integer division, so height 15 gives 7 per character.
  return code_points(text) * (text_height(text) / 2);
}

int RecordingCanvas::text_height(const std::string& text) {
  if (!fixed_) return Canvas::text_height(text);
  // Font heights can be negative; -16 counts as 16.
  return font_height() == 0 ? 12 : std::abs(font_height());
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2) {
  rects.push_back({x1, y1, x2, y2, pen_colour(), brush_colour()});
  Canvas::rectangle(x1, y1, x2, y2);
}

std::vector<TextRec> RecordingCanvas::texts_equal(const std::string& text) const {
  std::vector<TextRec> out;
  for (const TextRec& t : texts)
    if (t.text == text) out.push_back(t);
  return out;
}

TextRec RecordingCanvas::text_starting(const std::string& prefix) const {
  // Searches in drawing order. Without a match the test is marked failed but goes on with an empty
  // record.
  for (const TextRec& t : texts)
    if (t.text.rfind(prefix, 0) == 0) return t;
  ADD_FAILURE() << "no text starts with '" << prefix << "'";
  return {};
}

// Skips UTF-8 continuation bytes (binary 10xxxxxx), so the three bytes of "℃" count as one.
int code_points(const std::string& s) {
  int n = 0;
  for (unsigned char ch : s)
    if ((ch & 0xC0) != 0x80) ++n;
  return n;
}

void build_grid_model(ModelState& st, const std::vector<float>& widths, const std::vector<float>& heights_top_down,
                      const std::vector<std::string>& rows) {
  const int n = static_cast<int>(widths.size());
  const int m = static_cast<int>(heights_top_down.size());
  create_model(st, n, m);
  // Index 0 is the border column, so the inner widths start at 1.
  for (int i = 0; i < n; ++i) st.input.xl[i + 1] = widths[static_cast<size_t>(i)];
  for (int j = 0; j < m; ++j) st.input.ryl[j + 1] = heights_top_down[static_cast<size_t>(j)];
  for (int j = 0; j < st.input.ny; ++j)
    for (int i = 0; i < st.input.nx; ++i)
      st.input.rmodel[i][j] = static_cast<int8_t>(symbol_index(rows[static_cast<size_t>(j)][static_cast<size_t>(i)]));
  // Must follow the filling of ryl and rmodel, the grid as entered; build_unit_mesh reads yl and
  // model.
  grid_to_computation(st);
  for (int i = 0; i < st.input.nx; ++i) st.checked.sc_x[i].u = -1.0f;
  for (int j = 0; j < st.input.ny; ++j) st.checked.sc_y[j].u = -1.0f;
}

void build_unit_mesh(ModelState& st, const std::function<float(int i, int j)>& temperature) {
  st.mesh.cnx = st.input.nx;
  st.mesh.cny = st.input.ny;
  alloc_float_1D(st.mesh.cnx, st.mesh.xxl, "xxl");
  alloc_float_1D(st.mesh.cny, st.mesh.yyl, "yyl");
  for (int i = 0; i < st.mesh.cnx; ++i) st.mesh.xxl[i] = st.input.xl[i];
  for (int j = 0; j < st.mesh.cny; ++j) st.mesh.yyl[j] = st.input.yl[j];
  alloc_char_2D(st.mesh.cnx, st.mesh.cny, st.mesh.cmodel, "cmodel");
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, st.mesh.ml, "ml");
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j) st.mesh.cmodel[i][j] = st.input.model[i][j];
  Array2D<int32_t> mf;
  alloc_int_2D(st.mesh.cnx, st.mesh.cny, mf, "mf");
  // Needs the copied cells and comes before the temperatures, whose array is sized by nnode. mf is
  // only working space and is released at once.
  number_nodes(st, mf);
  de_alloc_int_2D(mf, st.mesh.cnx, "mf");
  alloc_float_1D(st.mesh.nnode, st.solution.tem, "tem");
  // Cells with a negative ml have no node and get no temperature.
  for (int i = 0; i < st.mesh.cnx; ++i)
    for (int j = 0; j < st.mesh.cny; ++j)
      if (st.mesh.ml[i][j] >= 0) st.solution.tem[st.mesh.ml[i][j]] = temperature(i, j);
  st.calc_alloc = true;
}

// The mask drops the alpha byte: opaque black reads as 0xFF000000 and compares as 0.
int count_colour(const QImage& image, Rgb colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFFu) == colour) ++n;
  return n;
}

std::string example_path(const std::string& name) {
  return std::string(QZ1_SOURCE_DATA_DIR) + "/../examples/" + name;
}

// The order matters: the file is opened into st and form, and each later step works on what the
// earlier ones left there.
void solve_example(ModelState& st, const std::string& name) {
  MainFormState form;
  set_default_colours(st);
  open_model_file(st, form, example_path(name));
  model_check(st, form);
  average_transmittance_step(st, form);
  runQZ2D(st);
}

}  // namespace qz1::ui::test
