/*
 * Lets the user assign a material to each drawing layer and choose the indoor and outdoor sides,
 * and loads or saves these choices as a text file. The combo boxes are the only store of the
 * choices: layer_map and map_text read them, and set_from_map writes them. A row of the table, an
 * entry of layers_ and an entry of material_boxes share one index, so the three must stay in the
 * same order.
 */
#include "ui/layer_map_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <optional>

#include "dxf/dxf_read.h"
#include "model/errors.h"
#include "model/symbols.h"
#include "render/fonts.h"
#include "text/sjis.h"
#include "text/text_file.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace qz1::ui {

namespace {

// Filter entries alternate between the text shown and its pattern, separated by bars.
const char* const kMapFilter = "対応表 (*.txt)|*.txt|すべてのファイル (*.*)|*.*";

// One choice of a side box. The boxes are filled in array order, so the index of a box is also the
// index into its array.
struct SideItem {
  const char* text;
  std::optional<DrawingSide> side;
  const char* keyword;  // in the mapping file
};
// The entry without a side has to stay first in both arrays: map_text writes a side line only for
// an index above 0.
const SideItem kSides[] = {
    {"なし", std::nullopt, ""},
    {"室内側：下", DrawingSide::Bottom, "bottom"},
    {"室内側：上", DrawingSide::Top, "top"},
    {"室内側：左", DrawingSide::Left, "left"},
    {"室内側：右", DrawingSide::Right, "right"},
};
// Without a side of its own, the outdoor strip is the one opposite the indoor.
const SideItem kOutdoorSides[] = {
    {"室外側：室内側の反対", std::nullopt, ""},  {"室外側：下", DrawingSide::Bottom, "bottom"},
    {"室外側：上", DrawingSide::Top, "top"},     {"室外側：左", DrawingSide::Left, "left"},
    {"室外側：右", DrawingSide::Right, "right"},
};

// Taking the array by reference lets N follow its real length. A box with nothing selected has
// index -1 and counts as no side.
template <size_t N>
std::optional<DrawingSide> side_of(const QComboBox* box, const SideItem (&items)[N]) {
  const int i = box->currentIndex();
  if (i < 0 || i >= static_cast<int>(N)) return std::nullopt;
  return items[i].side;
}

template <size_t N>
void select_side(QComboBox* box, const SideItem (&items)[N], std::optional<DrawingSide> side) {
  // An empty optional equals only another empty one, so passing no side selects entry 0, while
  // Left selects entry 3.
  for (size_t i = 0; i < N; ++i)
    if (items[i].side == side) box->setCurrentIndex(static_cast<int>(i));
}

}  // namespace

std::string layer_display_name(const std::string& raw) {
  return dxf_name_text(raw);
}

LayerMapDialog::LayerMapDialog(AppContext& ctx, std::vector<std::string> layers, QWidget* parent)
    : QDialog(parent), ctx_(ctx), layers_(std::move(layers)) {
  setObjectName("LayerMapDialog");
  setWindowTitle("画層から材料");
  setFont(ui_font(12));

  auto* top = new QVBoxLayout(this);
  top->addWidget(new QLabel("画層ごとに、その閉じた輪郭が囲む範囲の材料を選んでください。"));

  // One row per layer, in the order the caller gave them.
  table = new QTableWidget(static_cast<int>(layers_.size()), 2, this);
  table->setObjectName("layer_table");
  table->setHorizontalHeaderLabels({"画層", "材料"});
  table->verticalHeader()->setVisible(false);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  for (size_t i = 0; i < layers_.size(); ++i) {
    const int row = static_cast<int>(i);
    table->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(layer_display_name(layers_[i]))));
    auto* box = new QComboBox;
    // The item data carries the choice: kLayerUnassigned for a layer left out of the map, -1 for
    // explicitly no material, and from 0 the index of the material. Unassigned comes first because
    // a new box starts there and set_choice falls back on index 0.
    box->addItem("未指定", kLayerUnassigned);
    box->addItem("材料なし", -1);
    for (int k = 0; k < kSymbolCount; ++k) {
      const MaterialRowText& r = ctx_.st.mat_rows[static_cast<size_t>(k)];
      // The letter is the standard one, not the symbol in the material table, and matches what
      // map_text writes to the file.
      std::string text(1, standard_symbol(k));
      if (!r.name.empty()) text += " " + r.name;
      box->addItem(QString::fromStdString(text), k);
    }
    table->setCellWidget(row, 1, box);
    // The table owns the box once it is a cell widget; this list only points to it.
    material_boxes.push_back(box);
  }
  table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  top->addWidget(table, 1);

  auto* side_row = new QHBoxLayout;
  side_row->addWidget(new QLabel("輪郭の外の外周："));
  side_box = new QComboBox;
  side_box->setObjectName("side_box");
  for (const SideItem& s : kSides) side_box->addItem(s.text);
  side_row->addWidget(side_box, 1);
  outdoor_box = new QComboBox;
  outdoor_box->setObjectName("outdoor_box");
  for (const SideItem& s : kOutdoorSides) outdoor_box->addItem(s.text);
  side_row->addWidget(outdoor_box, 1);
  top->addLayout(side_row);

  auto* file_row = new QHBoxLayout;
  load_button = new QPushButton("対応表を読み込む…");
  load_button->setObjectName("load_button");
  save_button = new QPushButton("対応表を保存…");
  save_button->setObjectName("save_button");
  file_row->addWidget(load_button);
  file_row->addWidget(save_button);
  file_row->addStretch(1);
  top->addLayout(file_row);

  auto* buttons = new QDialogButtonBox;
  ok_button = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
  cancel_button = buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
  top->addWidget(buttons);

  // load_map and save_map call run_handler themselves, so the connections need no wrapping.
  connect(load_button, &QPushButton::clicked, this, [this] { load_map(); });
  connect(save_button, &QPushButton::clicked, this, [this] { save_map(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 440);
}

// at() throws for an index outside the list, and a negative one becomes a huge size_t and is
// caught the same way.
int LayerMapDialog::choice(int i) const {
  return material_boxes.at(static_cast<size_t>(i))->currentData().toInt();
}

void LayerMapDialog::set_choice(int i, int symbol) {
  QComboBox* box = material_boxes.at(static_cast<size_t>(i));
  const int at = box->findData(symbol);
  // findData gives -1 for a symbol that no item carries, and the layer then becomes unassigned.
  box->setCurrentIndex(at < 0 ? 0 : at);
}

std::optional<DrawingSide> LayerMapDialog::indoor() const {
  return side_of(side_box, kSides);
}

void LayerMapDialog::set_indoor(std::optional<DrawingSide> side) {
  select_side(side_box, kSides, side);
}

std::optional<DrawingSide> LayerMapDialog::outdoor() const {
  return side_of(outdoor_box, kOutdoorSides);
}

void LayerMapDialog::set_outdoor(std::optional<DrawingSide> side) {
  select_side(outdoor_box, kOutdoorSides, side);
}

// Builds the same kind of map that set_from_map accepts, but from the boxes, without going through
// a file. Unassigned layers get no entry, whereas a layer set to no material gets one with symbol
// -1.
LayerMap LayerMapDialog::layer_map() const {
  LayerMap map;
  for (size_t i = 0; i < layers_.size(); ++i) {
    const int symbol = choice(static_cast<int>(i));
    if (symbol == kLayerUnassigned) continue;
    LayerMapEntry e;
    e.name = layer_display_name(layers_[i]);
    // A display name that differs from the raw one means that the raw bytes were converted, so
    // they are kept as they stand. Otherwise the name is converted to Shift-JIS here.
    if (e.name != layers_[i]) {
      e.name_sjis = layers_[i];  // the drawing's own Shift-JIS bytes
    } else {
      try {
        e.name_sjis = utf8_to_sjis(e.name);
      } catch (const EncodingError&) {
        // A name with characters Shift-JIS lacks keeps its entry under e.name alone.
        e.name_sjis.clear();
      }
    }
    e.symbol = symbol;
    e.line = static_cast<int>(i) + 1;
    map.entries.push_back(std::move(e));
  }
  map.indoor = indoor();
  map.outdoor = outdoor();
  return map;
}

// Replaces the whole state of the dialog: layers the map does not mention go back to unassigned,
// and a missing side clears its box. Entries for layers this drawing lacks are dropped, so saving
// afterwards does not write them.
void LayerMapDialog::set_from_map(const LayerMap& map) {
  for (size_t i = 0; i < layers_.size(); ++i) {
    const LayerMapEntry* e = map.find(layers_[i]);
    set_choice(static_cast<int>(i), e ? e->symbol : kLayerUnassigned);
  }
  set_indoor(map.indoor);
  set_outdoor(map.outdoor);
}

// Writes one line per assigned layer, such as "WALL = -" for a layer WALL without material, then
// the sides. It throws at the first choice the file cannot express, so a caller gets either the
// complete text or none.
std::string LayerMapDialog::map_text() const {
  std::string text = "# 画層と材料の記号の対応（- は材料なし）\n";
  for (size_t i = 0; i < layers_.size(); ++i) {
    const int symbol = choice(static_cast<int>(i));
    if (symbol == kLayerUnassigned) continue;
    const std::string name = layer_display_name(layers_[i]);
    // The file's own characters in a name would read back as something else.
    if (name.empty() || name.find_first_of("=#;") != std::string::npos || name.front() == '@' || name.front() == ' ' ||
        name.back() == ' ')
      throw UserError(
          "画層「" + name +
          "」は対応表に書けません（名前が空か、名前に = # ; があるか、@ や空白で始まるか、空白で終わります）。"
          "この画層を未指定にするか、図面の画層名を変えてください。");
    text += name + " = " + (symbol < 0 ? std::string("-") : std::string(1, standard_symbol(symbol))) + "\n";
  }
  // Only two sides that were both chosen can clash; an outdoor side left open means the one
  // opposite the indoor.
  if (indoor() && outdoor() && *indoor() == *outdoor())
    throw UserError("室内側と室外側が同じ辺です。別の辺を選んでください。");
  const int in = side_box->currentIndex();
  // Index 0 writes no line. Index 3 gives "@indoor = left", and the upper bound keeps the access
  // within the array.
  if (in > 0 && in < static_cast<int>(std::size(kSides))) text += std::string("@indoor = ") + kSides[in].keyword + "\n";
  const int out = outdoor_box->currentIndex();
  if (out > 0 && out < static_cast<int>(std::size(kOutdoorSides)))
    text += std::string("@outdoor = ") + kOutdoorSides[out].keyword + "\n";
  return text;
}

void LayerMapDialog::load_map() {
  run_handler(ctx_, this, [this] {
    FileRequest request;
    request.filter = kMapFilter;
    const std::optional<std::string> path = ctx_.dialogs.open_file(this, request);
    if (!path) return;
    // The file is read in full before the boxes are touched, so an exception while reading it
    // leaves the present choices alone.
    set_from_map(read_layer_map_file(*path));
  });
}

void LayerMapDialog::save_map() {
  run_handler(ctx_, this, [this] {
    FileRequest request;
    request.filter = kMapFilter;
    request.default_ext = "txt";
    request.confirm_overwrite = true;
    const std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
    if (!path) return;
    // The text is built before the write begins, so a layer name that map_text refuses leaves an
    // existing file unchanged.
    write_file_atomic(*path, map_text());
  });
}

}  // namespace qz1::ui
