// A small filled rectangle with a black outline that reports mouse presses:
// the colour swatch of a material row. And the material a window paints
// with: such a swatch in its colour and the material's symbol and name.
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QLabel;

namespace qz1::ui {

class ColourSwatch : public QWidget {
  Q_OBJECT
 public:
  ColourSwatch(int row, QWidget* parent = nullptr);

  int row() const { return row_; }
  uint32_t colour() const { return colour_; }
  void set_colour(uint32_t rgb);

 signals:
  void pressed(int row, Qt::MouseButton button);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int row_;
  uint32_t colour_ = 0xFFFFFF;
};

// The picked paint material: its colour in a swatch and "symbol name" beside
// it, or an empty (white) swatch and "（未選択）" while none is picked.
class PaintMaterialSwatch : public QWidget {
  Q_OBJECT
 public:
  explicit PaintMaterialSwatch(QWidget* parent = nullptr);

  void show_material(uint32_t colour, const QString& text);
  void show_none();

  bool picked() const { return picked_; }
  uint32_t colour() const;
  QString text() const;

  ColourSwatch* swatch;
  QLabel* label;

 private:
  bool picked_ = false;
};

inline constexpr const char* kNoPaintMaterialText = "（未選択）";

}  // namespace qz1::ui
