// A small filled rectangle with a black outline that reports mouse presses:
// the colour swatch of a material row.
#pragma once

#include <QWidget>
#include <cstdint>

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

}  // namespace qz1::ui
