/*
 * Draws the tool buttons' pictures on a transparent square pixmap and returns them as icons.
 * tool_icon() passes the kind to paint(), whose switch draws it directly or through the helpers
 * for a page, a folder and a letter. The helpers leave their pen, brush or font set on the shared
 * painter, so a case sets its own before drawing on. A kind without a case would give a fully
 * transparent icon.
 */
#include "ui/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qz1::ui {

namespace {

// The shapes below use fixed coordinates meant for this size. A change here alters the canvas and
// the box that centres letters, but does not scale the shapes.
constexpr int kSize = 20;

// A sheet of paper with a folded corner.
void draw_page(QPainter& p, const QColor& fill) {
  QPolygon page({QPoint(4, 1), QPoint(13, 1), QPoint(17, 5), QPoint(17, 19), QPoint(4, 19)});
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(fill);
  p.drawPolygon(page);
  // The outline already cuts off the top right corner; these two strokes add the fold inside it.
  p.drawPolyline(QPolygon({QPoint(13, 1), QPoint(13, 5), QPoint(17, 5)}));
}

// The back with its tab is drawn first and the lighter front over it, so the order matters.
void draw_folder(QPainter& p) {
  p.setPen(QPen(QColor(140, 100, 20), 1));
  p.setBrush(QColor(240, 200, 80));
  p.drawPolygon(QPolygon({QPoint(1, 5), QPoint(7, 5), QPoint(9, 7), QPoint(17, 7), QPoint(17, 17), QPoint(1, 17)}));
  p.setBrush(QColor(255, 225, 120));
  p.drawPolygon(QPolygon({QPoint(1, 17), QPoint(4, 10), QPoint(19, 10), QPoint(17, 17)}));
}

void draw_letter(QPainter& p, const QString& text, const QColor& colour, int pixel) {
  QFont f("Sans");
  // Set in pixels, so the letter keeps its size within the picture whatever the screen's
  // resolution.
  f.setPixelSize(pixel);
  f.setBold(true);
  p.setFont(f);
  p.setPen(colour);
  p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
}

QPixmap paint(ToolIcon kind) {
  QPixmap pm(kSize, kSize);
  // A new pixmap has undefined content, so it is cleared before anything is drawn.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  switch (kind) {
    case ToolIcon::New:
      draw_page(p, Qt::white);
      break;
    case ToolIcon::Open:
      draw_folder(p);
      break;
    case ToolIcon::OpenDxf: {
      // A drawing sheet with a few straight lines.
      draw_page(p, QColor(235, 245, 255));
      p.setPen(QPen(QColor(0, 70, 170), 1.2));
      p.drawLine(6, 8, 15, 8);
      p.drawLine(6, 8, 6, 17);
      p.drawLine(10, 8, 10, 17);
      p.drawLine(6, 13, 15, 13);
      break;
    }
    case ToolIcon::Save: {
      p.setPen(QPen(QColor(20, 40, 110), 1));
      p.setBrush(QColor(50, 90, 190));
      p.drawRoundedRect(QRectF(2, 2, 16, 16), 1.5, 1.5);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5, 3, 10, 6));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(6, 12, 8, 6));
      break;
    }
    case ToolIcon::Modify: {
      // A pencil across a sheet.
      draw_page(p, Qt::white);
      p.save();
      // The pencil is drawn lying along the x axis around the origin, then moved to the middle and
      // turned 45 degrees anticlockwise. Its tip at (8, 0) lands near (15.7, 4.3), towards the top
      // right.
      p.translate(10, 10);
      p.rotate(-45);
      p.setPen(QPen(QColor(80, 50, 0), 1));
      p.setBrush(QColor(250, 190, 40));
      p.drawRect(QRectF(-6, -2, 10, 4));
      p.setBrush(QColor(240, 210, 170));
      p.drawPolygon(QPolygonF({QPointF(4, -2), QPointF(8, 0), QPointF(4, 2)}));
      p.restore();
      break;
    }
    case ToolIcon::AverageU:
      // Layers of a wall with the symbol of the average transmittance.
      p.fillRect(QRect(2, 2, 4, 16), QColor(200, 160, 120));
      p.fillRect(QRect(6, 2, 3, 16), QColor(250, 240, 150));
      draw_letter(p, "U", QColor(0, 60, 160), 13);
      break;
    case ToolIcon::BridgeCoefficient:
      p.fillRect(QRect(2, 2, 4, 16), QColor(200, 160, 120));
      p.fillRect(QRect(2, 8, 16, 4), QColor(120, 120, 120));
      draw_letter(p, QString::fromUtf8("β"), QColor(190, 0, 0), 14);
      break;
    case ToolIcon::Display: {
      // A screen showing coloured isotherms.
      p.setPen(QPen(QColor(40, 40, 40), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(1.5, 2.5, 17, 12));
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(220, 30, 30), 1.2));
      // Qt counts arc angles in sixteenths of a degree, so 90 * 16 is a quarter turn,
      // anticlockwise from three o'clock. The rectangle bounds the whole ellipse, of which only
      // the part from (10, 12) up to (4, 5) is drawn.
      p.drawArc(QRectF(-2, 5, 12, 14), 0, 90 * 16);
      p.setPen(QPen(QColor(30, 80, 220), 1.2));
      p.drawArc(QRectF(-5, 2, 20, 20), 0, 90 * 16);
      p.setPen(QPen(QColor(40, 40, 40), 1));
      p.drawLine(10, 15, 10, 18);
      p.drawLine(6, 18, 14, 18);
      break;
    }
    case ToolIcon::Help:
      draw_letter(p, "?", QColor(0, 90, 0), 15);
      break;
  }
  return pm;
}

}  // namespace

// Draws afresh at each call, and needs a running QGuiApplication because it paints on a QPixmap.
QIcon tool_icon(ToolIcon kind) {
  return QIcon(paint(kind));
}

}  // namespace qz1::ui
