#include "ui/colour_swatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace qz1::ui {

ColourSwatch::ColourSwatch(int row, QWidget* parent) : QWidget(parent), row_(row) {}

void ColourSwatch::set_colour(uint32_t rgb) {
  rgb &= 0xFFFFFFu;
  if (rgb == colour_) return;
  colour_ = rgb;
  update();
}

void ColourSwatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.setBrush(QColor::fromRgb(colour_));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColourSwatch::mousePressEvent(QMouseEvent* event) {
  emit pressed(row_, event->button());
  event->accept();
}

}  // namespace qz1::ui
