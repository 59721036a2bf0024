// 画層から材料: the layers of the drawing read last, each with the material
// its closed outlines give (a row of the material table, no material, or not
// assigned), and the side rule for the outermost strips no outline holds.
// The choices can be read from and written to a mapping file (dxf/layer_map.h).
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

#include "dxf/layer_map.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace qz1::ui {

struct AppContext;

// The combo box value of a layer that is not in the map.
inline constexpr int kLayerUnassigned = -2;

// A layer name as the dialog shows it (dxf_name_text): the name itself when it
// is UTF-8, else converted from Shift-JIS, else with every byte beyond ASCII
// as '?'.
std::string layer_display_name(const std::string& raw);

class LayerMapDialog : public QDialog {
  Q_OBJECT
 public:
  // `layers` as the drawing stores them (drawing_layers).
  LayerMapDialog(AppContext& ctx, std::vector<std::string> layers, QWidget* parent = nullptr);

  const std::vector<std::string>& layers() const { return layers_; }

  // The material chosen for layer row i: 0..35, -1 (材料なし) or
  // kLayerUnassigned.
  int choice(int i) const;
  void set_choice(int i, int symbol);
  // The side rule: the indoor side, or nothing (なし).
  std::optional<DrawingSide> indoor() const;
  void set_indoor(std::optional<DrawingSide> side);
  // The outdoor side, or nothing (the side opposite the indoor one).
  std::optional<DrawingSide> outdoor() const;
  void set_outdoor(std::optional<DrawingSide> side);

  // The map of the present choices: unassigned layers are left out.
  LayerMap layer_map() const;
  // Takes the choices for the drawing's layers found in `map` and its side
  // rules; layers the map does not name become unassigned.
  void set_from_map(const LayerMap& map);
  // The mapping file of the present choices (UTF-8, LF line ends). Throws
  // UserError for an assigned layer whose name the file cannot hold.
  std::string map_text() const;

  // 対応表を読み込む… / 対応表を保存…: through the file dialogs of the
  // context; errors are shown as messages and change nothing.
  void load_map();
  void save_map();

  // ---- controls ----
  QTableWidget* table;                     // 画層 | 材料
  std::vector<QComboBox*> material_boxes;  // one per layer row
  QComboBox* side_box;                     // なし, 室内側：下/上/左/右
  QComboBox* outdoor_box;                  // 室外側：室内側の反対/下/上/左/右
  QPushButton* load_button;
  QPushButton* save_button;
  QPushButton* ok_button;
  QPushButton* cancel_button;

 private:
  AppContext& ctx_;
  std::vector<std::string> layers_;
};

}  // namespace qz1::ui
