/*
 * Shows a magnified picture of the drawing that the drawing window holds, and lets the user move
 * it, zoom it and paint in it. The edge bars, the zoom buttons and the drags only change view_
 * (its centre and scale) and then call draw_view, which builds the whole picture anew from the
 * drawing's lines and painted cells. A left click takes another path: it fills the shown picture
 * directly and hands the point, in drawing coordinates, to the drawing window. The picture takes
 * its size from Image1, so the layout has to be done before a view is fitted or drawn.
 */
#include "ui/zoom_window.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QToolButton>
#include <algorithm>
#include <limits>
#include <vector>

#include "render/canvas.h"
#include "render/fonts.h"
#include "ui/app_context.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"

namespace qz1::ui {

// Set and cleared by WindowSet; null before the window is created and after it is deleted.
TForm_zoom* Form_zoom = nullptr;

namespace {

constexpr int kDesignWidth = 464;
constexpr int kDesignHeight = 450;
constexpr int kBar = 21;  // thickness of the edge bars
constexpr int kZoomButtonWidth = 47;

// Without a primary screen the design size stands in, so that the sizes derived from the screen
// never become zero.
QRect screen_geometry() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry();
  return QRect(0, 0, kDesignWidth, kDesignHeight);
}

const char* const kViewHint = "左クリック: 領域を塗る\n右ボタンまたは中ボタンでドラッグ: 表示を動かす";

}  // namespace

// The horizontal stroke is drawn for either sign; a plus adds the vertical one, and they cross at
// the lens centre (7, 7).
QIcon magnifier_icon(int sign) {
  constexpr int kSize = 18;
  QPixmap pm(kSize, kSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Handle, then the lens over it.
  p.setPen(QPen(QColor(90, 60, 20), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(11.5, 11.5), QPointF(16, 16));
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(QColor(215, 235, 255));
  p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
  if (sign != 0) {
    p.setPen(QPen(QColor(0, 0, 0), 1.6, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(4, 7), QPointF(10, 7));
    if (sign > 0) p.drawLine(QPointF(7, 4), QPointF(7, 10));
  }
  return QIcon(pm);
}

// ---- ShiftBar -------------------------------------------------------------------

ShiftBar::ShiftBar(const QString& caption, QWidget* parent) : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setCursor(Qt::PointingHandCursor);
}

void ShiftBar::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter, caption_);
}

// The click counts on release, and only while the mouse is still over the bar, so a press can be
// taken back by sliding off it before letting go.
void ShiftBar::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

// ---- TForm_zoom -----------------------------------------------------------------

TForm_zoom::TForm_zoom(AppContext& ctx) : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_zoom");
  setObjectName("Form_zoom");
  // Painting the drawing waits while a calculation runs.
  disable_while_calculating(this, ctx_.doc);
  setWindowTitle("拡大表示");
  setFont(ui_font(12));
  resize(kDesignWidth, kDesignHeight);

  Panel_up = new ShiftBar("上", this);
  Panel_up->setObjectName("Panel_up");
  Panel_right = new ShiftBar("右", this);
  Panel_right->setObjectName("Panel_right");
  Panel_down = new ShiftBar("下", this);
  Panel_down->setObjectName("Panel_down");
  Panel_left = new ShiftBar("左", this);
  Panel_left->setObjectName("Panel_left");
  for (ShiftBar* bar : {Panel_up, Panel_right, Panel_down, Panel_left})
    connect(bar, &ShiftBar::clicked, this, [this, bar] { handle([this, bar] { GShift(bar); }); });

  // The buttons are children of the top bar: their positions count from its corner, and a left
  // click on one goes to the button and does not shift the view.
  auto zoom_button = [this](const char* name, int left, int sign) {
    auto* b = new QToolButton(Panel_up);
    b->setObjectName(name);
    b->setGeometry(left, 0, kZoomButtonWidth, kBar);
    b->setIcon(magnifier_icon(sign));
    b->setIconSize(QSize(18, 18));
    connect(b, &QToolButton::clicked, this, [this, b] { handle([this, b] { Zoom_Click(b); }); });
    return b;
  };
  Zoom_in = zoom_button("Zoom_in", 2, +1);
  // Starts where Zoom_in ends: 2 + 47 = 49.
  SpeedButton4 = zoom_button("SpeedButton4", 49, -1);

  Image1 = new PictureBox(this);
  Image1->setObjectName("Image1");
  Image1->set_follow_image(false);
  connect(Image1, &PictureBox::pressed, this, [this](int x, int y, Qt::MouseButton button) {
    handle([this, x, y, button] { Image1MouseDown(button, x, y); });
  });
  // The right and middle buttons drag the view instead of painting.
  Image1->installEventFilter(this);
  Image1->setToolTip(kViewHint);
  setToolTip(kViewHint);

  // FormCreate: the whole screen, top at 10, until the first drawing gives
  // the window its working size.
  view_ = ZoomView{};
  // While this is false, FormResize draws nothing, and the next draw_view or zoom_in gives the
  // window its working size through size_once.
  view_.zoom_sized = false;
  view_.zoom_scale = kZoomStartScale;
  const QRect screen = screen_geometry();
  resize(screen.size());
  move(screen.left(), screen.top() + 10);
  // Qt holds back the resize event of a hidden window until it is shown, so the bars and the
  // picture are placed by a direct call.
  lay_out();
}

void TForm_zoom::handle(const std::function<void()>& handler) {
  run_handler(ctx_, this, handler);
}

const QImage& TForm_zoom::image1() const {
  return Image1->image();
}

// At 464 x 450 the lower bar starts at y = 429, the side bars are 408 high and the picture is 422
// x 408 at (21, 21). The std::max calls matter in a very small window: no size turns negative, and
// the lower and right bars stop beside the opposite bar instead of sliding over it.
void TForm_zoom::lay_out() {
  const int w = width(), h = height();
  Panel_up->setGeometry(0, 0, w, kBar);
  Panel_down->setGeometry(0, std::max(h - kBar, kBar), w, kBar);
  const int middle = std::max(h - 2 * kBar, 0);
  Panel_left->setGeometry(0, kBar, kBar, middle);
  Panel_right->setGeometry(std::max(w - kBar, kBar), kBar, kBar, middle);
  Image1->setGeometry(kBar, kBar, std::max(w - 2 * kBar, 0), middle);
}

// The layout comes first because draw_view takes the picture's size from Image1.
void TForm_zoom::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay_out();
  FormResize();
}

void TForm_zoom::FormResize() {
  if (view_.zoom_sized) draw_view();
}

// size_once comes first, as the placing needs the final size. A window that is already visible
// stays where the user put it, but its centre goes back to the middle of the drawing. show() can
// deliver a held-back resize event and so draw once with the old centre; the draw_view at the end
// replaces that picture.
void TForm_zoom::zoom_in() {
  size_once();
  if (!isVisible()) place_beside_drawing_window();
  show();
  raise();
  centre_on_drawing();
  const int W = Image1->width(), H = Image1->height();
  if (Form_cal2d) fit_view(view_, W, H, Form_cal2d->drawing().last_x(), Form_cal2d->drawing().last_y());
  draw_view();
}

// With no lines the old centre stays. The bounds start at the opposite extremes, so the first line
// replaces them all.
void TForm_zoom::centre_on_drawing() {
  if (!Form_cal2d) return;
  const std::vector<DXFLINE>& lines = Form_cal2d->drawing().lines;
  if (lines.empty()) return;
  float x0 = std::numeric_limits<float>::max(), y0 = x0;
  float x1 = std::numeric_limits<float>::lowest(), y1 = x1;
  for (const DXFLINE& l : lines) {
    x0 = std::min({x0, l.x1, l.x2});
    x1 = std::max({x1, l.x1, l.x2});
    y0 = std::min({y0, l.y1, l.y2});
    y1 = std::max({y1, l.y1, l.y2});
  }
  // Halving before adding keeps the sum within float range for very large coordinates; x from 2 to
  // 10 gives 1 + 5 = 6.
  view_.view_cx = x0 / 2 + x1 / 2;
  view_.view_cy = y0 / 2 + y1 / 2;
}

void TForm_zoom::place_beside_drawing_window() {
  if (!Form_cal2d || !Form_cal2d->isVisible()) return;
  const QRect beside = Form_cal2d->frameGeometry();
  QScreen* screen = Form_cal2d->screen() ? Form_cal2d->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect avail = screen->availableGeometry();
  // This window's frame before it is shown: its size with the frame the
  // window system gave the drawing window.
  const QSize frame_extra = beside.size() - Form_cal2d->geometry().size();
  // The size includes the expected frame, since the candidates are compared with whole window
  // frames. A negative difference counts as no frame.
  const QSize size = this->size() + QSize(std::max(frame_extra.width(), 0), std::max(frame_extra.height(), 0));
  // Listed by preference. QRect's right() and bottom() are the last pixels inside, hence the + 1
  // to start just beyond the drawing window.
  const QRect candidates[] = {
      QRect(QPoint(beside.right() + 1, beside.top()), size),             // right
      QRect(QPoint(beside.left(), beside.bottom() + 1), size),           // below
      QRect(QPoint(beside.left() - size.width(), beside.top()), size),   // left
      QRect(QPoint(beside.left(), beside.top() - size.height()), size),  // above
  };
  const bool main_shown = Form_QZ1 && Form_QZ1->isVisible();
  const QRect main_frame = main_shown ? Form_QZ1->frameGeometry() : QRect();
  const QRect* chosen = nullptr;
  // The first pass wants a place that is wholly on the screen and clear of the main window; the
  // second, run only when that fails, accepts covering the main window.
  for (const QRect& r : candidates)
    if (avail.contains(r) && !(main_shown && r.intersects(main_frame))) {
      chosen = &r;
      break;
    }
  if (!chosen)
    for (const QRect& r : candidates)
      if (avail.contains(r)) {
        chosen = &r;
        break;
      }
  QRect r = chosen ? *chosen : candidates[0];
  // The inner std::min pulls the right edge onto the screen: with pixels 0 to 1919 available and a
  // width of 500, the left edge is at most 1420. The outer std::max has the last word, so a window
  // too large for the screen keeps its top left corner visible.
  r.moveLeft(std::max(avail.left(), std::min(r.left(), avail.right() + 1 - r.width())));
  r.moveTop(std::max(avail.top(), std::min(r.top(), avail.bottom() + 1 - r.height())));
  move(r.topLeft());
}

// Works from the centre at the start of the drag, not from the last step, so rounding does not add
// up over many moves. At a scale of 10, moving 30 pixels right lowers the centre's x by 3, while
// moving 30 pixels down raises its y by 3, as pixel rows count downwards and the drawing's y
// upwards.
void TForm_zoom::drag_view(int dx, int dy) {
  view_.view_cx = drag_cx_ - static_cast<float>(dx) / view_.zoom_scale;
  view_.view_cy = drag_cy_ + static_cast<float>(dy) / view_.zoom_scale;
  draw_view();
}

// Returning true keeps an event from Image1; returning false lets it through, which is how a left
// press still gets there and paints.
bool TForm_zoom::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Image1) return QWidget::eventFilter(watched, event);
  const auto drag_button = [](Qt::MouseButton b) { return b == Qt::RightButton || b == Qt::MiddleButton; };
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double click in place of the second press, so without this case a drag begun
    // quickly after another would not start.
    case QEvent::MouseButtonDblClick: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!drag_button(e->button())) return false;
      dragging_ = true;
      drag_from_ = e->position().toPoint();
      drag_cx_ = view_.view_cx;
      drag_cy_ = view_.view_cy;
      Image1->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      if (!dragging_) return false;
      const QPoint d = static_cast<QMouseEvent*>(event)->position().toPoint() - drag_from_;
      drag_view(d.x(), d.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Either drag button ends the drag, whichever one began it.
      if (!dragging_ || !drag_button(e->button())) return false;
      const QPoint d = e->position().toPoint() - drag_from_;
      drag_view(d.x(), d.y());
      dragging_ = false;
      Image1->unsetCursor();
      return true;
    }
    default:
      return false;
  }
}

void TForm_zoom::Zoom_Click(QObject* sender) {
  if (sender == Zoom_in)
    zoom_view_in(view_);
  else if (sender == SpeedButton4)
    zoom_view_out(view_);
  draw_view();
}

void TForm_zoom::GShift(QObject* sender) {
  // The size goes along because the length of a step depends on the size of the view.
  const int W = Image1->width(), H = Image1->height();
  if (sender == Panel_up)
    shift_view(view_, ViewShift::kUp, W, H);
  else if (sender == Panel_down)
    shift_view(view_, ViewShift::kDown, W, H);
  else if (sender == Panel_right)
    shift_view(view_, ViewShift::kRight, W, H);
  else if (sender == Panel_left)
    shift_view(view_, ViewShift::kLeft, W, H);
  draw_view();
}

// On a screen 1080 pixels high the window becomes 540 x 540 with its top 108 below the screen's.
// The flag is set only after the resize, so an event from that resize does not draw yet.
void TForm_zoom::size_once() {
  if (view_.zoom_sized) return;
  // The window is sized before the view is fitted and drawn, so the first
  // view already has the working size.
  const QRect screen = screen_geometry();
  const int side = screen.height() / 2;
  resize(side, side);
  move(x(), screen.top() + screen.height() / 10);  // until placed beside the drawing window
  view_.zoom_sized = true;
  lay_out();
}

// A call that arrives while a picture is being built returns at once, thanks to drawing_; every
// path past that point must reset the flag, or the view would never be drawn again.
void TForm_zoom::draw_view() {
  if (drawing_ || !Form_cal2d) return;
  drawing_ = true;
  size_once();
  const int W = Image1->width(), H = Image1->height();
  if (W > 0 && H > 0) {
    const Drawing& d = Form_cal2d->drawing();
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    fit_view(view_, W, H, d.last_x(), d.last_y());
    {
      // The inner block ends the Canvas before the fills below read and write the pixels of the
      // same image.
      Canvas c(img);
      c.set_pen_colour(kBlack);
      for (const PixelLine& l : view_lines(view_, d.lines, H)) {
        c.move_to(l.from.x, l.from.y);
        c.line_to(l.to.x, l.to.y);
      }
    }
    // Painted cells: the white surface around the middle of their visible
    // part takes the material's colour; cells of index 0 stay white.
    for (const CellFill& f : fill_view(view_, ctx_.st, d, W, H))
      if (picture_pixel(img, f.at.x, f.at.y) == kWhite) fill_surface(img, f.at.x, f.at.y, f.colour);
    Image1->set_image(img);
  }
  drawing_ = false;
}

// The right and middle buttons are taken by eventFilter, so the button is not looked at here. With
// no drawing loaded, or no paint colour ready, nothing is painted in either window.
void TForm_zoom::Image1MouseDown(Qt::MouseButton, int X, int Y) {
  if (!Form_cal2d || !Form_cal2d->drawing().loaded()) return;
  if (!paint_colour_ready(ctx_, this)) return;
  QImage& img = Image1->image();
  // valid() must come first, as the press may lie outside the image. Black pixels are the
  // drawing's lines: a press on one fills nothing here, but its point is still passed on below.
  if (img.valid(X, Y) && picture_pixel(img, X, Y) != kBlack) {
    fill_surface(img, X, Y, ctx_.st.paint_color);
    Image1->update();
  }
  const DrawingPoint p = view_to_drawing(view_, X, Y);
  Form_cal2d->paint_point(p.x, p.y);
}

}  // namespace qz1::ui
