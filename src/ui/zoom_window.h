// The magnified view of the drawing, kept on top of the other windows: a part
// of the drawing at a larger scale, moved with the four edge bars or by
// dragging it with the right or middle mouse button, and zoomed with two
// buttons. A left click paints the region there, here and in the
// drawing-to-model window alike. It opens centred on the drawing, beside the
// drawing-to-model window.
#pragma once

#include <QFrame>
#include <QIcon>
#include <QWidget>
#include <functional>

#include "dxf/zoom_view.h"

class QToolButton;

namespace qz1::ui {

struct AppContext;
class PictureBox;

// A magnifying glass; sign +1 shows a plus in the lens, -1 a minus, 0 nothing.
QIcon magnifier_icon(int sign);

// An edge bar of the view with its caption; a click moves the view.
class ShiftBar : public QFrame {
  Q_OBJECT
 public:
  ShiftBar(const QString& caption, QWidget* parent);

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString caption_;
};

class TForm_zoom : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_zoom(AppContext& ctx);

  // From the drawing-to-model window's magnify button: show the window, fit
  // the scale to the drawing and draw.
  void zoom_in();
  // The zoom buttons: Zoom_in magnifies, SpeedButton4 reduces.
  void Zoom_Click(QObject* sender);
  // The edge bars: move the view by a quarter of its smaller side.
  void GShift(QObject* sender);
  // A press in the view at pixel (X, Y): paints the region there.
  void Image1MouseDown(Qt::MouseButton button, int X, int Y);
  // A drag in the view by (dx, dy) pixels since it started: the drawing
  // follows the mouse (within the drawing's limits).
  void drag_view(int dx, int dy);
  // Draws the view afresh: the segments and the painted cells.
  void draw_view();

  const ZoomView& view() const { return view_; }
  const QImage& image1() const;

  ShiftBar* Panel_up;
  ShiftBar* Panel_right;
  ShiftBar* Panel_down;
  ShiftBar* Panel_left;
  QToolButton* Zoom_in;
  QToolButton* SpeedButton4;
  PictureBox* Image1;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The centre of the drawn lines' bounding box becomes the view's centre.
  void centre_on_drawing();
  // Puts the window beside the drawing-to-model window: right of it, else
  // below, left of or above it, the first place on the screen's available
  // area that keeps clear of the main window; else the first on the screen;
  // else right of it, moved onto the screen.
  void place_beside_drawing_window();
  void FormResize();
  // The first time only: a square of half the screen height, its top at a
  // tenth of the screen height.
  void size_once();
  // Places the bars along the edges and the view in the rest.
  void lay_out();
  void handle(const std::function<void()>& handler);

  AppContext& ctx_;
  ZoomView view_;
  bool drawing_ = false;
  // A drag of the view with the right or middle button: where it started and
  // the view's centre then.
  bool dragging_ = false;
  QPoint drag_from_;
  float drag_cx_ = 0, drag_cy_ = 0;
};

extern TForm_zoom* Form_zoom;

}  // namespace qz1::ui
