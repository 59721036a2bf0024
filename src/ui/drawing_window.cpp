/*
 * Builds the window in which a DXF drawing is read, painted with materials and turned into the
 * main window's model. read_drawing fills drawing_ and read_info_, and draw_picture then sets
 * draw_scale_ and a fresh white picture in Image1; clicks and repaints depend on all of these.
 * Painting happens twice over, as a flood fill in the visible picture and through paint_at in the
 * shared state, so the two have to be kept in step. Menu and button actions that can fail go
 * through handle, which hands them to run_handler.
 */
#include "ui/drawing_window.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <optional>
#include <vector>

#include "dxf/layer_map.h"
#include "model/symbols.h"
#include "render/canvas.h"
#include "render/fonts.h"
#include "text/text_file.h"
#include "ui/app_context.h"
#include "ui/colour_swatch.h"
#include "ui/dialogs.h"
#include "ui/layer_map_dialog.h"
#include "ui/material_window.h"
#include "ui/memo_windows.h"
#include "ui/psi_window.h"
#include "ui/zoom_window.h"

namespace qz1::ui {

TForm_cal2d* Form_cal2d = nullptr;

namespace {

// The scroll box, 400 by 400 at (1, 33), fits within these: it ends at column 401 of 407 and row
// 433 of 439.
constexpr int kClientWidth = 407;
constexpr int kClientHeight = 439;
constexpr int kBarHeight = 33;
constexpr int kImageDesignSize = 397;
const char* const kDxfFilter = "DXF files (*.dxf)|*.dxf";

// White with a black frame round the picture's edge pixels.
QImage blank_picture(int w, int h) {
  // A width or height of 0 would give a null image that cannot be painted on, so the picture has
  // at least one pixel each way.
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(Qt::white);
  Canvas c(img);
  c.set_pen_colour(kBlack);
  c.set_brush_colour(kWhite);
  c.rectangle(0, 0, img.width(), img.height());
  return img;
}

// ---- tool button pictures ----

constexpr int kIconSize = 22;

// With the pen a drawRect of height 4 covers five pixel rows, so a pitch of 5 sets the frames edge
// to edge: the tops are 2, 7, 12 and 17, and the last frame ends on row 21, the bottom row of the
// icon.
QIcon material_table_icon() {
  // A small table of colour swatches.
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  const QColor rows[] = {QColor(0, 0, 255), QColor(255, 0, 0), QColor(0, 200, 0), QColor(255, 255, 0)};
  p.setPen(QColor(60, 60, 60));
  for (int i = 0; i < 4; ++i) {
    p.setBrush(rows[i]);
    p.drawRect(2, 2 + 5 * i, 6, 4);
    p.setBrush(Qt::white);
    p.drawRect(9, 2 + 5 * i, 11, 4);
  }
  return QIcon(pm);
}

QIcon convert_icon() {
  // A drawing with painted cells turning into a grid.
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setPen(QColor(40, 40, 40));
  p.setBrush(QColor(255, 255, 255));
  p.drawRect(1, 1, 8, 19);
  // The fills keep off the frame, which runs along columns 1 and 9 and rows 1 and 20: they cover
  // columns 2 to 8, one on rows 2 to 7 and one on rows 9 to 19, and leave row 8 for the dividing
  // line.
  p.fillRect(2, 2, 7, 6, QColor(0, 130, 255));
  p.fillRect(2, 9, 7, 11, QColor(255, 130, 0));
  p.drawLine(1, 8, 9, 8);
  // Arrow.
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setBrush(QColor(0, 130, 0));
  p.setPen(Qt::NoPen);
  p.drawPolygon(QPolygon(
      {QPoint(10, 8), QPoint(14, 8), QPoint(14, 5), QPoint(20, 11), QPoint(14, 17), QPoint(14, 14), QPoint(10, 14)}));
  return QIcon(pm);
}

QIcon layers_icon() {
  // Three stacked sheets, the top one coloured like a material.
  QPixmap pm(kIconSize, kIconSize);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QColor(40, 40, 40));
  const QColor sheets[] = {QColor(200, 200, 200), QColor(255, 200, 120), QColor(0, 130, 255)};
  for (int i = 0; i < 3; ++i) {
    // i = 0, 1, 2 gives y = 14, 9, 4, so the lowest sheet is drawn first and the later ones lie
    // over it.
    const int y = 14 - 5 * i;
    p.setBrush(sheets[i]);
    p.drawPolygon(QPolygon({QPoint(1, y + 3), QPoint(11, y - 2), QPoint(21, y + 3), QPoint(11, y + 8)}));
  }
  return QIcon(pm);
}

// The parent owns the button. Buttons are 25 wide, so the lefts 4, 29, 54 and 79 used below put
// them side by side and end the row at 104, short of SText at 111.
QToolButton* speed_button(QWidget* parent, const char* name, int left, const QIcon& icon, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setGeometry(left, 4, 25, 25);
  b->setIcon(icon);
  b->setIconSize(QSize(kIconSize, kIconSize));
  b->setAutoRaise(true);
  b->setToolTip(QString::fromUtf8(hint));
  return b;
}

}  // namespace

// ---- PictureBox ---------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // Qt does not clear the background of a widget with this attribute, so paintEvent has to cover
  // the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// The picture is stored before the resize, so a slot on resized() already finds the new one. With
// follow_image_ off the size stays, and only the repaint is requested.
void PictureBox::set_image(const QImage& image) {
  image_ = image;
  if (follow_image_) resize(image_.size());
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture may be smaller than the widget; without this fill the area beyond it would keep
  // stale pixels.
  p.fillRect(rect(), palette().window());
  p.drawImage(0, 0, image_);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  // The picture is drawn at (0, 0) unscaled, so widget coordinates are picture pixels. They can
  // still lie outside the picture when the widget is larger, which the receiver has to check.
  const QPoint at = event->position().toPoint();
  emit pressed(at.x(), at.y(), event->button());
}

void PictureBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  emit resized();
}

// A point outside reads as white, the same as an unpainted surface, so callers that need to know
// the difference test valid() first. The mask drops the alpha byte, which lets the result be
// compared with kBlack and other 0xRRGGBB colours.
uint32_t picture_pixel(const QImage& image, int x, int y) {
  if (!image.valid(x, y)) return kWhite;
  return static_cast<uint32_t>(image.pixel(x, y)) & 0xFFFFFFu;
}

bool fill_surface(QImage& image, int x, int y, uint32_t colour) {
  if (!image.valid(x, y)) return false;
  // The rows are accessed below as QRgb, which needs 32 bits per pixel; an image in another format
  // is replaced by a converted one.
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  const QRgb from = image.pixel(x, y) & 0xFFFFFFu;
  // RGB32 expects 0xFF in the top byte, so it is set for writing and masked off again in the
  // comparisons.
  const QRgb to = 0xFF000000u | (colour & 0xFFFFFFu);
  // A surface that already has the colour stays as it is; otherwise every
  // repainted pixel leaves the surface, so no pixel is visited twice and the
  // work follows the size of the region, not of the picture.
  if (from == (to & 0xFFFFFFu)) return true;
  const int W = image.width(), H = image.height();
  // The non-const scanLine detaches the image from copies that share its pixels, so the fill does
  // not show up in them.
  auto row = [&image](int yy) { return reinterpret_cast<QRgb*>(image.scanLine(yy)); };
  auto inside = [from](const QRgb* r, int xx) { return (r[xx] & 0xFFFFFFu) == from; };
  // Seeds wait on a stack of its own instead of in recursive calls, so a large region cannot
  // exhaust the call stack. Each seed is widened to a full horizontal span, painted, and then
  // seeds the rows next to it.
  std::vector<QPoint> stack{QPoint(x, y)};
  while (!stack.empty()) {
    const QPoint p = stack.back();
    stack.pop_back();
    QRgb* r = row(p.y());
    // An earlier span may have painted this pixel after it was pushed, since two spans can seed
    // the same run.
    if (!inside(r, p.x())) continue;
    int left = p.x(), right = p.x();
    while (left > 0 && inside(r, left - 1)) --left;
    while (right < W - 1 && inside(r, right + 1)) ++right;
    for (int i = left; i <= right; ++i) r[i] = to;
    // One seed per run of surface pixels above and below the span.
    for (int ny : {p.y() - 1, p.y() + 1}) {
      if (ny < 0 || ny >= H) continue;
      const QRgb* n = row(ny);
      bool in_run = false;
      // A seed goes in where a run starts. For a span over columns 2 to 5 with a line pixel at
      // column 4 of the row above, the seeds there are 2 and 5. Parts of a run beyond the span are
      // found when its seed is widened.
      for (int i = left; i <= right; ++i) {
        const bool ok = inside(n, i);
        if (ok && !in_run) stack.emplace_back(i, ny);
        in_run = ok;
      }
    }
  }
  return true;
}

bool paint_colour_ready(AppContext& ctx, QWidget* window) {
  if (ctx.st.paint_color != kBlack) return true;
  ctx.dialogs.message(window, kPickMaterialMessage);
  return false;
}

// ---- TForm_cal2d ------------------------------------------------------------------

TForm_cal2d::TForm_cal2d(AppContext& ctx) : QMainWindow(nullptr), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_cal2d");
  setObjectName("Form_cal2d");
  // The paint material follows the document; making a model waits while a
  // calculation runs.
  connect(&ctx_.doc, &Document::modelChanged, this, &TForm_cal2d::show_paint_material);
  disable_while_calculating(this, ctx_.doc);
  setWindowTitle("モデルの作成");
  setFont(ui_font(12));

  QMenu* file = menuBar()->addMenu("ﾌｧｲﾙ(&F)");
  file->setObjectName("File");
  file->setFont(font());
  file->setToolTipsVisible(true);
  convert = file->addAction("QZ1モデルに変換");
  convert->setObjectName("convert");
  layers = file->addAction("画層から材料…");
  layers->setObjectName("layers");
  // Both ways to the layer dialog, this action and layers_button, stay off until read_drawing has
  // taken a drawing, as the dialog lists that drawing's layers.
  layers->setEnabled(false);
  Exit = file->addAction("閉じる");
  Exit->setObjectName("Exit");
  Exit->setToolTip("フォームを閉じる");
  Exit->setStatusTip("フォームを閉じる");
  connect(convert, &QAction::triggered, this, [this] { handle([this] { make_model(); }); });
  connect(layers, &QAction::triggered, this, [this] { handle([this] { layers_to_materials(); }); });
  connect(Exit, &QAction::triggered, this, [this] { ExitClick(); });

  auto* client = new QWidget(this);
  client->setObjectName("client");
  setCentralWidget(client);

  SpeedBar = new QWidget(client);
  SpeedBar->setObjectName("SpeedBar");
  SpeedBar->setGeometry(0, 0, kClientWidth, kBarHeight);
  SpeedButton5 = speed_button(SpeedBar, "SpeedButton5", 4, material_table_icon(), "材料テーブル");
  SpeedButton6 = speed_button(SpeedBar, "SpeedButton6", 29, magnifier_icon(0), "拡大");
  SpeedButton6->setEnabled(false);
  SpeedButton1 = speed_button(SpeedBar, "SpeedButton1", 54, convert_icon(), "QZ1モデルに変換");
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { handle([this] { WindowMatTableClick(); }); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { handle([this] { zoom_in(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { handle([this] { make_model(); }); });

  layers_button = speed_button(SpeedBar, "layers_button", 79, layers_icon(), "画層から材料…");
  layers_button->setEnabled(false);
  connect(layers_button, &QToolButton::clicked, this, [this] { handle([this] { layers_to_materials(); }); });

  // The units the next drawing is read in, at the right end of the bar.
  constexpr int kUnitsBoxWidth = 100;
  constexpr int kUnitsCaptionWidth = 28;
  // The bar is laid out from the right: 407 - 4 - 100 puts the box at 303 and its caption at 275.
  // SText, from 111, then gets 303 - 28 - 4 - 111 = 160 pixels and ends at 271, four short of the
  // caption.
  const int units_left = kClientWidth - 4 - kUnitsBoxWidth;
  auto* units_caption = new QLabel("単位", SpeedBar);
  units_caption->setGeometry(units_left - kUnitsCaptionWidth, 6, kUnitsCaptionWidth - 2, 21);
  units_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  units_box = new QComboBox(SpeedBar);
  units_box->setObjectName("units_box");
  units_box->setGeometry(units_left, 5, kUnitsBoxWidth, 23);
  units_box->setToolTip("図面の座標の単位（ファイルの単位：$INSUNITS のとおり、なければ mm）");
  const std::pair<const char*, DxfUnits> units[] = {{"ファイルの単位", DxfUnits::FromFile},
                                                    {"mm", DxfUnits::Millimetre},
                                                    {"cm", DxfUnits::Centimetre},
                                                    {"m", DxfUnits::Metre},
                                                    {"インチ", DxfUnits::Inch}};
  // The enum value travels as item data and read_units casts it back, so neither the order nor the
  // wording of the items matters to the reading.
  for (const auto& [text, u] : units) units_box->addItem(text, static_cast<int>(u));

  SText = new QLabel(SpeedBar);
  SText->setObjectName("SText");
  SText->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  SText->setLineWidth(1);
  SText->setGeometry(111, 6, units_left - kUnitsCaptionWidth - 4 - 111, 21);
  SText->setTextFormat(Qt::PlainText);
  SText->setIndent(2);

  ScrollBox1 = new QScrollArea(client);
  ScrollBox1->setObjectName("ScrollBox1");
  ScrollBox1->setGeometry(1, kBarHeight, 400, 400);
  ScrollBox1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ScrollBox1->setLineWidth(1);
  // Image1 keeps the size set_image gives it. If the scroll area stretched it, presses beyond the
  // picture would become common.
  ScrollBox1->setWidgetResizable(false);
  ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ScrollBox1->setBackgroundRole(QPalette::Window);

  Image1 = new PictureBox;
  Image1->setObjectName("Image1");
  Image1->set_image(blank_picture(kImageDesignSize, kImageDesignSize));
  // The scroll area takes ownership of Image1, which was created without a parent.
  ScrollBox1->setWidget(Image1);
  connect(Image1, &PictureBox::pressed, this, [this](int x, int y, Qt::MouseButton button) {
    handle([this, x, y, button] { Image1MouseDown(button, x, y); });
  });

  // Below the drawing, the units of the drawing on show and the material a
  // click paints with.
  units_label = new QLabel;
  units_label->setObjectName("units_label");
  paint_material = new PaintMaterialSwatch;
  paint_material->setObjectName("paint_material_swatch");
  auto* caption = new QLabel("塗る材料:");
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(units_label);
  // The label is empty until a drawing is read; reserving the width now keeps the swatch from
  // being squeezed when the text appears.
  units_label->setMinimumWidth(units_label->fontMetrics().horizontalAdvance("単位：インチ（指定なし）") + 4);
  statusBar()->addPermanentWidget(caption);
  statusBar()->addPermanentWidget(paint_material, 1);
  // Gives the swatch its first state. It has to follow the creation of paint_material, which the
  // method writes to at once.
  show_paint_material();

  // A fixed single border: the window keeps its client size between the menu
  // and the paint material.
  setFixedSize(kClientWidth, kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
}

void TForm_cal2d::show_paint_material() {
  // Only the colour is kept in the state, not which material was picked, so the row is looked up
  // again by colour on each call.
  const uint32_t colour = ctx_.st.paint_color & 0xFFFFFFu;
  if (colour == kBlack) {
    paint_material->show_none();
    return;
  }
  // The loop does not stop at a match: with the colour in rows 2 and 5, found ends as 5. A value
  // still at -1 means no row has the colour.
  int found = -1;
  for (int k = 0; k < kSymbolCount; ++k)
    if (ctx_.st.input.mat_table[static_cast<size_t>(k)].colour == colour) found = k;
  if (found < 0) {
    // Picked, then the material was given another colour: the clicks paint
    // a colour no material has.
    paint_material->show_material(colour, "（該当する材料なし）");
    return;
  }
  const MaterialRowText& row = ctx_.st.mat_rows[static_cast<size_t>(found)];
  // A row without a symbol of its own falls back on the standard letter for its index, so the text
  // is not empty even when the name is too.
  std::string text = row.symbol.empty() ? std::string(1, standard_symbol(found)) : row.symbol;
  if (!row.name.empty()) text += " " + row.name;
  paint_material->show_material(colour, QString::fromStdString(text));
}

// Gives run_handler the context and this window. read_drawing and make_model let their exceptions
// pass, so they are to be called from inside a handler like this one.
void TForm_cal2d::handle(const std::function<void()>& handler) {
  run_handler(ctx_, this, handler);
}

const QImage& TForm_cal2d::image1() const {
  return Image1->image();
}

// Taken from the outer size and the frame, not from the viewport, which shrinks while scroll bars
// show. The scale of the next drawing therefore does not depend on the picture before it.
QSize TForm_cal2d::drawing_area() const {
  const int frame = 2 * ScrollBox1->frameWidth();
  return QSize(ScrollBox1->width() - frame, ScrollBox1->height() - frame);
}

void TForm_cal2d::DXFopen() {
  handle([this] {
    FileRequest request;
    request.filter = kDxfFilter;
    std::optional<std::string> path = ctx_.dialogs.open_file(this, request);
    // A cancelled dialog gives no path, and the drawing, label and model stay as they were.
    if (!path) return;
    read_drawing(*path);
  });
}

void TForm_cal2d::open_drawing(const std::string& path) {
  handle([this, &path] { read_drawing(path); });
}

void TForm_cal2d::read_drawing(const std::string& path) {
  // The file is read before anything in the window changes, so an exception from here needs no
  // undoing.
  const std::string bytes = read_file_bytes(path);

  // The label names the drawing on show: a drawing that is not taken leaves
  // the previous one, and its name, in place.
  const QString previous_path = SText->text();
  SText->setText(QString::fromStdString(path));
  std::vector<std::string> memo;
  DxfReadInfo info;
  bool loaded = false;
  try {
    DxfReadOptions options;
    options.units = read_units();
    loaded = load_drawing(ctx_.st, ctx_.form, drawing_, bytes, &memo, options, &info);
  } catch (...) {
    // The old name goes back before the exception travels on. read_info_ and units_label need no
    // such care, as they are written only after a successful reading.
    SText->setText(previous_path);
    SpeedButton6->setEnabled(true);
    throw;
  }
  // Passed on before loaded is looked at, so the notes of a refused drawing reach the window too.
  if (!memo.empty() && Form_dxf) Form_dxf->add_lines(memo);
  // The magnifier works on whatever drawing is there, even after a reading
  // that failed or was refused.
  SpeedButton6->setEnabled(true);
  if (!loaded) {
    SText->setText(previous_path);
    return;
  }
  // The main window holds the drawing's model now, which has no model file.
  ctx_.st.model_file_name.clear();
  // Replaced only now, so that the layers and segments belong to the drawing on show;
  // apply_layer_choices uses them together with drawing_.
  read_info_ = std::move(info);
  units_label->setText(QString::fromStdString(units_label_text(read_info_)));
  layers_button->setEnabled(true);
  layers->setEnabled(true);
  draw_picture();
  if (Form_zoom && Form_zoom->isVisible()) Form_zoom->draw_view();
  // Looks at the first grid line of each axis only, which relies on both grids being filled and in
  // ascending order.
  if (drawing_.grid_x.front() < 0.0f || drawing_.grid_y.front() < 0.0f)
    ctx_.dialogs.message(this, kNegativeCoordinateMessage);
}

DxfUnits TForm_cal2d::read_units() const {
  return static_cast<DxfUnits>(units_box->currentData().toInt());
}

std::unique_ptr<LayerMapDialog> TForm_cal2d::make_layer_dialog() {
  if (!drawing_.loaded()) return nullptr;
  // The unique_ptr owns the dialog although this window is its parent; deleting it first takes it
  // off the parent's children, so it is not deleted twice.
  return std::make_unique<LayerMapDialog>(ctx_, drawing_layers(read_info_.layers), this);
}

void TForm_cal2d::layers_to_materials() {
  std::unique_ptr<LayerMapDialog> dialog = make_layer_dialog();
  if (!dialog) return;
  if (dialog->exec() != QDialog::Accepted) return;
  // exec() has returned but the dialog still exists, so the choices are read straight from its
  // boxes.
  apply_layer_choices(*dialog);
}

void TForm_cal2d::apply_layer_choices(const LayerMapDialog& dialog) {
  handle([this, &dialog] {
    if (!drawing_.loaded()) return;
    // Refused outlines throw here, before the picture or the model change.
    const LayerPainting painting =
        paint_by_layers(drawing_, read_info_.segments, read_info_.layers, dialog.layer_map());
    apply_layer_painting(ctx_.st, drawing_, painting);
    // draw_picture starts from a white sheet, so the colours have to be filled in after it; in the
    // other order the new picture would wipe them out.
    draw_picture();
    repaint_regions();
    if (Form_zoom && Form_zoom->isVisible()) Form_zoom->draw_view();
    std::string problems = layer_painting_problems(painting);
    if (!painting.unpainted.empty()) problems += "\n" + std::string(kUnpaintedRegionsHint);
    if (!problems.empty()) ctx_.dialogs.message(this, problems);
  });
}

std::string units_label_text(const DxfReadInfo& info) {
  // This wording also serves Unitless, whose case leaves it untouched.
  const char* source = "指定なし";
  switch (info.units_source) {
    case DxfReadInfo::UnitsSource::File:
      source = "ファイル";
      break;
    case DxfReadInfo::UnitsSource::Caller:
      source = "指定";
      break;
    case DxfReadInfo::UnitsSource::Unknown:
      source = "不明な単位";
      break;
    case DxfReadInfo::UnitsSource::Unitless:
      break;
  }
  return std::string("単位：") + dxf_units_name(info.units) + "（" + source + "）";
}

// Sets draw_scale_ along with the picture, because clicks and fills convert between pixels and
// drawing units with it; a picture drawn at another scale would send them to the wrong cells.
// Earlier fills are lost, and repaint_regions brings them back.
void TForm_cal2d::draw_picture() {
  const QSize area = drawing_area();
  draw_scale_ = drawing_scale(area.width(), area.height(), drawing_.last_x(), drawing_.last_y());
  const Pixel size = picture_size(draw_scale_, drawing_.last_x(), drawing_.last_y());
  QImage img = blank_picture(size.x, size.y);
  {
    Canvas c(img);
    c.set_pen_colour(kBlack);
    for (const PixelLine& l : drawing_lines(drawing_, draw_scale_)) {
      c.move_to(l.from.x, l.from.y);
      c.line_to(l.to.x, l.to.y);
    }
  }
  Image1->set_image(img);
}

// The button is ignored, so any of them paints. Screen and model are handled apart: a press on a
// black pixel fills nothing visible, yet its drawing point still goes to paint_at, which looks for
// the cell by coordinates.
void TForm_cal2d::Image1MouseDown(Qt::MouseButton, int X, int Y) {
  // Written as a negated comparison so that a scale that is not a number is turned away along with
  // zero.
  if (!drawing_.loaded() || !(draw_scale_ > 0.0f)) return;
  if (!paint_colour_ready(ctx_, this)) return;
  QImage& img = Image1->image();
  if (img.valid(X, Y) && picture_pixel(img, X, Y) != kBlack) {
    fill_surface(img, X, Y, ctx_.st.paint_color);
    Image1->update();
  }
  const DrawingPoint p = pixel_to_drawing(draw_scale_, drawing_.last_y(), X, Y);
  paint_at(ctx_.st, drawing_, p.x, p.y);
}

bool TForm_cal2d::fill_at(float x, float y) {
  if (!drawing_.loaded() || !(draw_scale_ > 0.0f)) return false;
  const Pixel px = drawing_to_pixel(draw_scale_, drawing_.last_y(), x, y);
  QImage& img = Image1->image();
  // Filling from a black pixel would recolour the connected lines and the frame instead of a
  // region.
  if (!img.valid(px.x, px.y) || picture_pixel(img, px.x, px.y) == kBlack) return false;
  fill_surface(img, px.x, px.y, ctx_.st.paint_color);
  Image1->update();
  return true;
}

bool TForm_cal2d::paint_point(float x, float y) {
  if (!drawing_.loaded()) return false;
  // The cell is looked up first, and the visible picture follows only if there is one. The result
  // of fill_at is dropped: a cell too narrow to show a free pixel is still painted, and the answer
  // is true.
  if (!paint_at(ctx_.st, drawing_, x, y)) return false;
  fill_at(x, y);
  return true;
}

void TForm_cal2d::make_model() {
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments.
  qz1::make_model(ctx_.st, ctx_.form, drawing_);
  // The model is the drawing's, whatever file was opened in between.
  ctx_.st.model_file_name.clear();
  psi_model_changed();  // the shown ψ belonged to the model just replaced
}

void TForm_cal2d::repaint_regions() {
  if (!drawing_.loaded()) return;
  const std::vector<PixelFill> fills = qz1::repaint_regions(ctx_.st, drawing_, draw_scale_);
  QImage& img = Image1->image();
  for (const PixelFill& f : fills) {
    // The start pixel of a narrow region can fall on a line at this scale. Such a region is left
    // out, as a fill from there would colour the lines.
    if (!img.valid(f.at.x, f.at.y) || picture_pixel(img, f.at.x, f.at.y) == kBlack) continue;
    fill_surface(img, f.at.x, f.at.y, f.colour);
  }
  Image1->update();
}

void TForm_cal2d::WindowMatTableClick() {
  if (!Form_mat) return;
  Form_mat->show();
  // show() does nothing for a window already open behind others, so it is raised as well.
  Form_mat->raise();
}

void TForm_cal2d::ExitClick() {
  close();
}

void TForm_cal2d::zoom_in() {
  if (Form_zoom) Form_zoom->zoom_in();
}

}  // namespace qz1::ui
