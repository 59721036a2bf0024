// The drawing-to-model window: reads a DXF drawing, shows it, lets the user
// paint its regions with the material picked in the material window, and
// turns the painted cells into the model of the main window. The drawing, its
// logical picture of cells and the model live on the core side (Drawing); the
// window keeps the visible picture and routes the clicks.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace qz1::ui {

struct AppContext;
class LayerMapDialog;
class PaintMaterialSwatch;

// The units label after a reading: "単位：m（ファイル）", "単位：mm（指定）",
// "単位：mm（指定なし）" ...
std::string units_label_text(const DxfReadInfo& info);

// Shown when a click would paint while no material has been picked (the paint
// colour is black, the colour of the drawing's lines).
inline constexpr const char* kPickMaterialMessage =
    "材料テーブルで塗る材料の色をクリックしてください。黒では塗れません。";

// Shown after reading a drawing with lines left of or below the origin: the
// picture starts at coordinate 0, so that part can neither be seen nor painted
// in this window.
inline constexpr const char* kNegativeCoordinateMessage =
    "図面に負の座標があります。原点より左と下の部分は表示されず、塗ることもできません。";

// Follows the list of the regions the layers left without material.
inline constexpr const char* kUnpaintedRegionsHint =
    "白いままの範囲は、材料テーブルで材料を選んでクリックで塗ってから「QZ1モデルに変換」してください。";

// A picture shown at its natural size that reports mouse presses in its own
// pixel coordinates.
class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  const QImage& image() const { return image_; }
  // Replaces the picture; the widget takes its size.
  void set_image(const QImage& image);
  // Changes the picture in place; call update() afterwards.
  QImage& image() { return image_; }
  // Keeps the widget's size when the picture changes (for a picture that
  // follows the widget instead).
  void set_follow_image(bool follow) { follow_image_ = follow; }

 signals:
  void pressed(int x, int y, Qt::MouseButton button);
  void resized();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage image_;
  bool follow_image_ = true;
};

// Pixel helpers for the pictures (colours as 0xRRGGBB).
uint32_t picture_pixel(const QImage& image, int x, int y);
// 4-neighbour flood fill of the surface of the colour at (x, y) with `colour`.
// Returns false when (x, y) lies outside the picture.
bool fill_surface(QImage& image, int x, int y, uint32_t colour);

// Whether a painting click may go ahead: not while the paint colour is black
// (nothing picked yet, or a material coloured black), which would merge the
// region with the lines around it. Shows kPickMaterialMessage then.
bool paint_colour_ready(AppContext& ctx, QWidget* window);

class TForm_cal2d : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm_cal2d(AppContext& ctx);

  // Asks for a DXF file and reads it: the drawing is shown, the main window
  // gets an empty model of the drawing's strips. The main window's DXF
  // command calls it after showing this window.
  virtual void DXFopen();
  // Reads the drawing file at `path` as DXFopen does after its dialog.
  void open_drawing(const std::string& path);

  // Re-fills every painted region with the present colour of its material;
  // the material window calls it after a colour was changed.
  virtual void repaint_regions();

  // A press in the visible drawing at pixel (X, Y): paints the region there.
  void Image1MouseDown(Qt::MouseButton button, int X, int Y);

  // QZ1モデルに変換: the painted cells into the main window's grids.
  void make_model();

  // Fills the region of the visible drawing around drawing point (x, y) with
  // the paint colour unless the pixel there is black. Returns whether
  // something was filled.
  bool fill_at(float x, float y);

  // A painting click at drawing point (x, y) coming from the magnified view:
  // the cell's region in the logical picture, the visible drawing and the
  // model, as a click in this window does. Returns whether a cell was found.
  bool paint_point(float x, float y);

  void WindowMatTableClick();
  void ExitClick();
  void zoom_in();

  // Shows the material a click paints with below the drawing: the material
  // whose colour the paint colour is (the last such row, as the model reads
  // the cells), or "（未選択）" while none is picked.
  void show_paint_material();

  // 画層から材料…: the dialog of the layers of the drawing read last; OK
  // paints the drawing by its layers (apply_layer_choices).
  void layers_to_materials();
  // The dialog for the drawing read last, not shown (for layers_to_materials
  // and the tests). Null before a drawing.
  std::unique_ptr<LayerMapDialog> make_layer_dialog();
  // Paints the drawing with the dialog's choices: the picture and the model,
  // then a message for the layers not mapped and the regions left white. A
  // refused painting (overlapping outlines ...) is shown and changes nothing.
  void apply_layer_choices(const LayerMapDialog& dialog);

  // The units the next reading takes (the 単位 box).
  DxfUnits read_units() const;
  // What the reading of the drawing on show found (segments with layers).
  const DxfReadInfo& read_info() const { return read_info_; }

  const Drawing& drawing() const { return drawing_; }
  // Pixels per drawing unit of the visible drawing (0 before a drawing).
  float draw_scale() const { return draw_scale_; }
  const QImage& image1() const;

  // ---- controls ----
  QAction* convert;  // QZ1モデルに変換
  QAction* layers;   // 画層から材料…
  QAction* Exit;     // 閉じる
  QWidget* SpeedBar;
  QToolButton* SpeedButton5;  // 材料テーブル
  QToolButton* SpeedButton6;  // 拡大
  QToolButton* SpeedButton1;  // QZ1モデルに変換
  QLabel* SText;
  QScrollArea* ScrollBox1;
  PictureBox* Image1;
  PaintMaterialSwatch* paint_material;
  QComboBox* units_box;        // 単位: ファイルの単位, mm, cm, m, インチ
  QLabel* units_label;         // the units of the drawing on show
  QToolButton* layers_button;  // 画層から材料…

 private:
  // Runs a handler at the handler boundary of this window.
  void handle(const std::function<void()>& handler);
  // Reads and shows a drawing; errors are thrown to the handler boundary.
  void read_drawing(const std::string& path);
  // Draws the visible drawing afresh: white with a black frame, the segments.
  void draw_picture();
  // The largest picture that fits the scroll box without scroll bars.
  QSize drawing_area() const;

  AppContext& ctx_;
  Drawing drawing_;
  DxfReadInfo read_info_;
  float draw_scale_ = 0.0f;
};

extern TForm_cal2d* Form_cal2d;

}  // namespace qz1::ui
