// The plain-data side of the drawing-to-model window: the drawing that was
// read, its logical picture (one cell per pair of strips, with walls where a
// segment covers a cell side completely), painting regions with material
// colours, turning the painted cells into the model and the main window's
// grids, and the geometry of the visible drawing. The window itself only draws
// pixels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_read.h"
#include "model/main_form_state.h"
#include "model/model_state.h"

namespace qz1 {

inline constexpr uint32_t kCellWhite = 0xFFFFFF;

inline constexpr const char* kPointIxMessage = "error! point_ix";
// A drawing needs an air or edge strip on every side and at least one strip
// of wall between them: four grid lines in each direction.
inline constexpr const char* kDrawingTooFewLinesMessage =
    "図面の格子線が足りません。縦の線と横の線がそれぞれ4本以上必要です。このモデルは作成できません";
inline constexpr const char* kNoDrawingMessage = "DXFファイルが読み込まれていません。";
inline constexpr const char* kDrawingModelMismatchMessage =
    "モデルが図面と対応していません。DXFファイルを読み込み直してください。";

// The message for a drawing with more inner columns or rows than a model can
// hold (kMaxInnerCount).
std::string drawing_too_many_lines_message();

// The logical picture: cols × rows cells, cell (c, r) with r counted from the
// bottom strip up. Every cell has a colour (0xRRGGBB, white at first). A side
// between two cells is a wall when a segment covers it completely; two cells
// that share a side without a wall are neighbours.
class CellPicture {
 public:
  CellPicture() = default;
  CellPicture(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  bool empty() const { return cols_ == 0 || rows_ == 0; }
  bool contains(int c, int r) const { return c >= 0 && r >= 0 && c < cols_ && r < rows_; }

  uint32_t colour(int c, int r) const { return colour_[cell(c, r)]; }
  void set_colour(int c, int r, uint32_t colour) { colour_[cell(c, r)] = colour; }

  // The side on vertical grid line p (0..cols) in row r: between cells
  // (p − 1, r) and (p, r).
  bool wall_x(int p, int r) const { return wall_x_[static_cast<size_t>(p) * rows_ + r] != 0; }
  void set_wall_x(int p, int r) { wall_x_[static_cast<size_t>(p) * rows_ + r] = 1; }
  // The side on horizontal grid line q (0..rows) in column c: between cells
  // (c, q − 1) and (c, q).
  bool wall_y(int c, int q) const { return wall_y_[static_cast<size_t>(c) * (rows_ + 1) + q] != 0; }
  void set_wall_y(int c, int q) { wall_y_[static_cast<size_t>(c) * (rows_ + 1) + q] = 1; }

 private:
  size_t cell(int c, int r) const { return static_cast<size_t>(c) * rows_ + r; }
  int cols_ = 0;
  int rows_ = 0;
  std::vector<uint32_t> colour_;
  std::vector<uint8_t> wall_x_;  // (cols + 1) × rows
  std::vector<uint8_t> wall_y_;  // cols × (rows + 1)
};

// What the drawing-to-model window keeps of the drawing it read: the segments
// and grid lines (its own copy, because the model check later rewrites the
// drawing data of the model state from the checked model) and the logical
// picture.
struct Drawing {
  std::vector<DXFLINE> lines;
  std::vector<float> grid_x;  // kx sorted distinct x grid lines
  std::vector<float> grid_y;  // ky sorted distinct y grid lines (upwards)
  CellPicture cells;          // (kx − 1) × (ky − 1)

  bool loaded() const { return grid_x.size() >= 2 && grid_y.size() >= 2; }
  int kx() const { return static_cast<int>(grid_x.size()); }
  int ky() const { return static_cast<int>(grid_y.size()); }
  float last_x() const { return grid_x.empty() ? 0.0f : grid_x.back(); }
  float last_y() const { return grid_y.empty() ? 0.0f : grid_y.back(); }
};

// The logical picture of segments over grid lines: all white; the vertical
// segments at grid line p make walls on the sides (p, q) of every y strip q
// they cover completely (grid_y[q] to grid_y[q + 1]), a horizontal line
// likewise along x. Pieces of one line that overlap or touch cover together,
// as they do in the visible drawing.
CellPicture build_cell_picture(const std::vector<DXFLINE>& lines, const std::vector<float>& grid_x,
                               const std::vector<float>& grid_y);

// The drawing data that read_dxf left in st (line_table, grid_x with st.input.nx
// entries, grid_y with st.input.ny entries) as a Drawing with its picture.
Drawing drawing_from_state(const ModelState& st);

// Recolours the region of cell (c, r) among the cells of its present colour:
// every cell reached from it through sides without walls that has that colour
// takes `colour`. Returns whether any cell changed (false for a cell outside
// the picture or a region that already has the colour).
bool paint_region(CellPicture& pic, int c, int r, uint32_t colour);

// The i in 0 .. count − 1 with grid[i] < v < grid[i + 1] (strictly). When
// there is none (v on a grid line, outside, or not a number) shows
// kPointIxMessage through cb and returns −1.
int point_ix(const float* grid, int count, float v, const CoreCallbacks& cb);

// Whether the model arrays exist and have one cell per cell of the picture.
bool model_matches(const ModelState& st, const CellPicture& pic);

// For every cell, the highest material row 0..35 whose colour equals the
// cell's colour goes into model[i][j]; a cell whose colour matches no row
// keeps its index. Does nothing and returns false when the model does not
// match the picture.
bool read_cells(ModelState& st, const CellPicture& pic);

// The DXF open steps after the file has been read from disk: read_dxf; a
// drawing with fewer than four grid lines in a direction, or more inner
// columns or rows than kMaxInnerCount, is refused with UserError (the drawing
// data and the model stay as they were); the logical picture; the counts
// kx − 3 and ky − 3 into Edit1 and Edit2 and the main window's grid
// construction (nx = kx − 1, ny = ky − 1, every cell index 0); the widths and
// heights from the grid lines in metres (× 0.001) with the border strips 0;
// the main window back at the model-check step (start_unchecked_model).
// Returns false when read_dxf failed (its message has been shown; nothing
// changed). On success `d` holds the new drawing and *info (when given) what
// read_dxf found, the units used among it; opt goes to read_dxf.
bool load_drawing(ModelState& st, MainFormState& form, Drawing& d, std::string_view file_bytes,
                  std::vector<std::string>* memo = nullptr, const DxfReadOptions& opt = {},
                  DxfReadInfo* info = nullptr);

// Paints the region under drawing point (x, y) with st.paint_color and updates
// the model (read_cells). The cell is found with point_ix along both
// directions (each shows its message when it fails); returns whether a cell
// was found. A model that no longer matches the drawing is left alone; the
// picture is painted all the same.
bool paint_at(ModelState& st, Drawing& d, float x, float y);

// make_model ("QZ1モデルに変換"): read_cells, the rows into grid order, the
// column widths and row heights into the main window's dimension grids with
// "###0.0###" (ten a row), the symbols mat_symbol[rmodel[i][j]] of every cell,
// border ring included, into the model grid. The main window then stands at
// the model-check step, as after Modify, so a model converted again after an
// earlier check is checked again. UserError when no drawing has been read or
// the model no longer matches the drawing.
void make_model(ModelState& st, MainFormState& form, const Drawing& d);

// ---- the visible drawing ----

struct Pixel {
  int x = 0;
  int y = 0;
};

struct PixelLine {
  Pixel from;
  Pixel to;
};

struct DrawingPoint {
  float x = 0;
  float y = 0;
};

// A flood fill for the window to make in its visible picture: at pixel `at`,
// unless the pixel there is black, with `colour`.
struct PixelFill {
  Pixel at;
  uint32_t colour = 0;
};

// Pixels per drawing unit: the larger client side over the larger of the last
// x and last y grid lines; 0 when the drawing has no positive extent.
float drawing_scale(int client_w, int client_h, float last_x, float last_y);

// The picture size: scale × last x line wide and scale × last y line high,
// truncated to whole pixels (never negative).
Pixel picture_size(float scale, float last_x, float last_y);

// Drawing point (x, y) -> pixel (trunc(scale·x), H − trunc(scale·y)) with H the
// picture height trunc(scale·last_y).
Pixel drawing_to_pixel(float scale, float last_y, float x, float y);

// Pixel (X, Y) -> drawing point (X / scale, last_y − Y / scale).
DrawingPoint pixel_to_drawing(float scale, float last_y, int X, int Y);

// Every segment from its first to its second end point, in pixels.
std::vector<PixelLine> drawing_lines(const Drawing& d, float scale);

// The pixel at the centre of cell (i, j) in the visible picture:
// (trunc(scale·(grid_x[i] + grid_x[i+1])/2),
//  trunc(scale·last_y) − trunc(scale·(grid_y[j] + grid_y[j+1])/2)).
Pixel cell_centre_pixel(const Drawing& d, float scale, int i, int j);

// repaint_regions: for every row j and column i, the cell's region takes the
// colour of its present material mat_table[model[i][j]] in the logical
// picture, as a flood fill at the cell's centre does in the visible one: a
// cell of index 0 takes the colour of row 0 (white unless changed), and a
// black cell is left alone (black is the colour of the lines there). Returns
// the fills for the visible picture in the same order, at the centre of every
// cell. Nothing when the model does not match.
std::vector<PixelFill> repaint_regions(ModelState& st, Drawing& d, float scale);

}  // namespace qz1
