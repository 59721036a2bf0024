// The material table window: one row per symbol with the symbol, a colour
// swatch, the material name and the value, plus reading and saving material
// files. The fields mirror the material rows of the model state; every edit
// is written back at once.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <array>
#include <string>

#include "model/symbols.h"

class QAction;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace qz1::ui {

struct AppContext;
class ColourSwatch;

class TForm_mat : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm_mat(AppContext& ctx);

  // Re-reads symbols, names, value texts and colours from the model state.
  void refresh();

  // 物性値データの読み込み / 物性データの保存
  void read_mat();
  void save_mat();

  // A press on a row's swatch: the right button picks a new colour for the
  // material, any other button selects the material for painting.
  void ShapeMouseDown(int row, Qt::MouseButton button);

  // The name field lost the focus or Return was pressed: a name the material
  // file cannot hold is refused and the previous name comes back.
  void name_edited(int row);

  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label4;
  QScrollArea* ScrollBox1;
  QAction* N1;  // 物性値データの読み込み
  QAction* N3;  // 物性データの保存

  std::array<QLabel*, kSymbolCount> symbol_labels{};
  std::array<ColourSwatch*, kSymbolCount> swatches{};
  std::array<QLineEdit*, kSymbolCount> name_fields{};
  std::array<QLineEdit*, kSymbolCount> value_fields{};

  // The hidden picture through which a selected colour is normalised.
  const QImage& image1() const { return image1_; }

 private:
  void build_rows(QWidget* box);
  void handle(const std::function<void()>& command);

  AppContext& ctx_;
  QImage image1_;
  // The last name of each row that passed the check; restored when an edit
  // produces a name the file cannot hold.
  std::array<std::string, kSymbolCount> accepted_names_;
  bool checking_name_ = false;
};

extern TForm_mat* Form_mat;

}  // namespace qz1::ui
