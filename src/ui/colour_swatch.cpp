/*
 * Draws a clickable colour rectangle and combines one with a text label to show the current paint
 * material. The label and swatch hold what is displayed, while picked_ alone tells whether a
 * material is chosen, so a white material still counts as picked.
 */
#include "ui/colour_swatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace qz1::ui {

ColourSwatch::ColourSwatch(int row, QWidget* parent) : QWidget(parent), row_(row) {}

void ColourSwatch::set_colour(uint32_t rgb) {
  // Drops the top byte, so 0xFF112233 and 0x112233 count as the same colour and cause no repaint.
  rgb &= 0xFFFFFFu;
  if (rgb == colour_) return;
  colour_ = rgb;
  update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(QColor::fromRgb(colour_));
  // The one-pixel outline extends past the rectangle's width and height, so 15 × 13 fills a 16 ×
  // 14 widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event) {
  emit pressed(row_, event->button());
  event->accept();
}

PaintMaterialSwatch::PaintMaterialSwatch(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(4);
  swatch = new ColourSwatch(-1, this);
  swatch->setObjectName("paint_swatch");
  swatch->setFixedSize(16, 14);
  label = new QLabel(this);
  label->setObjectName("paint_material");
  label->setTextFormat(Qt::PlainText);
  row->addWidget(swatch);
  row->addWidget(label, 1);
  // Must follow the creation of both children, since it writes to them.
  show_none();
}

void PaintMaterialSwatch::show_material(uint32_t colour, const QString& text) {
  picked_ = true;
  swatch->set_colour(colour);
  label->setText(text);
}

void PaintMaterialSwatch::show_none() {
  picked_ = false;
  swatch->set_colour(0xFFFFFF);
  label->setText(kNoPaintMaterialText);
}

uint32_t PaintMaterialSwatch::colour() const {
  return swatch->colour();
}

QString PaintMaterialSwatch::text() const {
  return label->text();
}

}  // namespace qz1::ui
