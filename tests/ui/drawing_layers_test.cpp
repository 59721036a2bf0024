// The drawing window's units and its layer assignment: the units a drawing is
// read in and the label that names them, the dialog of the drawing's layers
// with their materials, the mapping files it reads and writes, and the
// painting it applies, down to the model and its thermal-bridge calculation.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dxf/drawing_model.h"
#include "dxf/dxf_read.h"
#include "dxf/layer_map.h"
#include "materials/material_table.h"
#include "model/symbols.h"
#include "render/canvas.h"
#include "text/sjis.h"
#include "text/text_file.h"
#include "ui/drawing_window.h"
#include "ui/layer_map_dialog.h"
#include "ui/main_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Messages = std::vector<std::string>;

std::string example(const char* file) {
  return std::string(QZ1_EXAMPLES_DIR) + "/" + file;
}

// The layers of t_junction_layers.dxf in the order the drawing first uses
// them, with the symbols of t_junction_layers.txt ('-': no material).
struct LayerSymbol {
  const char* layer;
  char symbol;
};
// The order is part of the data: tests compare row i of the dialog with entry i, and some address
// rows by number, such as 3 for コンクリート, 4 for 断熱材, 6 for 室内空気 and 7 for 分割線.
const std::vector<LayerSymbol> kTJunctionLayers = {
    {"外気", 'X'},   {"断熱境界", 'Z'},   {"モルタル", '3'}, {"コンクリート", '1'},
    {"断熱材", 'D'}, {"石膏ボード", '9'}, {"室内空気", 'V'}, {"分割線", '-'},
};

// '-' maps to -1, the explicit choice of no material (材料なし). That is a different value from
// kLayerUnassigned, which means that nothing has been chosen for the layer (未指定).
int symbol_of(char c) {
  return c == '-' ? -1 : symbol_index(c);
}

// A drawing of two closed squares on layers A and B that overlap without one
// holding the other.
std::string overlapping_squares_dxf() {
  // Writes one closed polyline as DXF pairs of group code and value: 8 is the layer, 90 the vertex
  // count, 70 with 1 closes the outline, 10 and 20 are x and y. A spans 0 to 100 and B 50 to 150
  // on both axes, so they share the square from 50 to 100.
  auto square = [](const char* layer, int x0, int y0, int size) {
    std::string s = std::string("0\nLWPOLYLINE\n8\n") + layer + "\n90\n4\n70\n1\n";
    const int xs[] = {x0, x0 + size, x0 + size, x0};
    const int ys[] = {y0, y0, y0 + size, y0 + size};
    for (int i = 0; i < 4; ++i) s += "10\n" + std::to_string(xs[i]) + "\n20\n" + std::to_string(ys[i]) + "\n";
    return s;
  };
  return "0\nSECTION\n2\nENTITIES\n" + square("A", 0, 0, 100) + square("B", 50, 50, 100) + "0\nENDSEC\n0\nEOF\n";
}

class DrawingLayers : public UiTest {
 protected:
  // The base SetUp is told not to create the windows, so that the material file is already in the
  // context when create_windows() runs here.
  void SetUp() override {
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->material_candidates = {QZ1_MATERIAL_FILE};
    create_windows();
  }

  TForm_cal2d& cal() { return *Form_cal2d; }

  // The units and the scripted answer have to be in place before the click, which does the whole
  // reading. A failed ASSERT leaves only this helper, not the test, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void open(const std::string& path, const char* units = "ファイルの単位") {
    const int at = cal().units_box->findText(QString::fromUtf8(units));
    ASSERT_GE(at, 0) << units;
    cal().units_box->setCurrentIndex(at);
    dialogs.answer_open(path);
    click(main_window().SB_open_dxf);
  }

  // The dialog is not shown in the tests: its buttons are pushed directly.
  static void push(QPushButton* b) {
    // A disabled button fails the test here, but the ASSERT returns from push() alone and the
    // caller carries on.
    ASSERT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    b->click();
  }

  // ASSERT cannot be used in a function that returns a value, so a missing dialog is reported by
  // EXPECT and handed back as null; callers stop on it with their own ASSERT_TRUE.
  std::unique_ptr<LayerMapDialog> layer_dialog() {
    std::unique_ptr<LayerMapDialog> d = cal().make_layer_dialog();
    EXPECT_TRUE(d);
    return d;
  }

  // The dialog with a mapping file read through its button.
  std::unique_ptr<LayerMapDialog> dialog_with_map(const std::string& map_path) {
    std::unique_ptr<LayerMapDialog> d = layer_dialog();
    if (!d) return d;
    dialogs.answer_open(map_path);
    push(d->load_button);
    return d;
  }

  // OK of the dialog: the window applies its choices.
  void accept(LayerMapDialog& d) {
    // The dialog is not run modally, so pushing OK just sets its result and the choices are
    // applied by the explicit call afterwards. The result is expected to be Accepted even for
    // choices that are then refused, such as indoor and outdoor on the same side.
    push(d.ok_button);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    cal().apply_layer_choices(d);
  }

  std::string write(const char* name, const std::string& text) {
    const std::string path = dir.path() + "/" + name;
    write_file_atomic(path, text);
    return path;
  }

  // Reads the colour on show at the middle of cell (i, j), converting through the current draw
  // scale. In a strip thinner than a pixel the centre falls on a line and reads kBlack, so callers
  // skip that colour.
  uint32_t centre_pixel(int i, int j) {
    const Pixel p = cell_centre_pixel(cal().drawing(), cal().draw_scale(), i, j);
    return picture_pixel(cal().image1(), p.x, p.y);
  }

  // Copies the part of the model that the drawing's cells cover, column first, so that a test can
  // compare the state before and after an action. Model cells outside that range are not compared.
  std::vector<std::vector<int>> model_cells() {
    std::vector<std::vector<int>> cells;
    const CellPicture& pic = cal().drawing().cells;
    for (int i = 0; i < pic.cols(); ++i) {
      cells.emplace_back();
      for (int j = 0; j < pic.rows(); ++j) cells.back().push_back(st().input.model[i][j]);
    }
    return cells;
  }
};

// ---- units ----------------------------------------------------------------------

struct UnitsCase {
  const char* name;
  const char* file;
  const char* units;  // the 単位 box
  const char* label;
  bool extent_warning;
};

void PrintTo(const UnitsCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds just the parameter interface, because DrawingLayers already derives from ::testing::Test;
// TestWithParam would bring in that base a second time.
class DrawingUnits : public DrawingLayers, public ::testing::WithParamInterface<UnitsCase> {};

TEST_P(DrawingUnits, TheReadingTakesTheChosenUnitsAndTheLabelNamesThem) {
  const UnitsCase& c = GetParam();
  EXPECT_EQ(cal().units_label->text(), "");
  EXPECT_FALSE(cal().layers_button->isEnabled()) << "no drawing yet";
  EXPECT_FALSE(cal().layers->isEnabled());
  ASSERT_NO_FATAL_FAILURE(open(example(c.file), c.units));
  EXPECT_TRUE(cal().drawing().loaded());
  EXPECT_EQ(cal().units_label->text().toStdString(), c.label);
  EXPECT_TRUE(cal().layers_button->isEnabled());
  EXPECT_TRUE(cal().layers->isEnabled());
  const Messages m = messages();
  if (c.extent_warning) {
    ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
    // rfind with position 0 tests for a prefix: the message has to begin with the extent note and
    // may go on after it.
    EXPECT_EQ(m[0].rfind(kDxfExtentNote, 0), 0u) << m[0];
  } else {
    EXPECT_EQ(m, Messages{});
  }
}

// plain_wall_layers.dxf appears twice on purpose. Read in mm it gives no message; read in m the
// same numbers describe a wall 1000 times larger, which brings the extent warning while the
// drawing is still loaded.
INSTANTIATE_TEST_SUITE_P(
    Drawings, DrawingUnits,
    ::testing::Values(
        UnitsCase{"metres_from_file", "t_junction_layers.dxf", "ファイルの単位", "単位：m（ファイル）", false},
        UnitsCase{"centimetres_from_file", "corner_layers.dxf", "ファイルの単位", "単位：cm（ファイル）", false},
        UnitsCase{"millimetres_given", "plain_wall_layers.dxf", "mm", "単位：mm（指定）", false},
        UnitsCase{"metres_given_to_a_drawing_in_mm", "plain_wall_layers.dxf", "m", "単位：m（指定）", true}),
    [](const ::testing::TestParamInfo<UnitsCase>& i) { return std::string(i.param.name); });

// The squares file consists of an ENTITIES section alone, with no header to state a unit. The
// label then tells the assumed mm (指定なし) apart from a chosen mm (指定).
TEST_F(DrawingLayers, ADrawingWithoutUnitsIsReadInMillimetres) {
  const std::string path = write("square.dxf", overlapping_squares_dxf());
  ASSERT_NO_FATAL_FAILURE(open(path));
  EXPECT_EQ(cal().units_label->text(), "単位：mm（指定なし）");
}

// Drawings the reader refuses: each gets its message, and the drawing on
// show keeps its picture, units label, layers and model.
struct RefusedCase {
  const char* name;
  std::string bytes;
  const char* message_part;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedDrawings : public DrawingLayers, public ::testing::WithParamInterface<RefusedCase> {};

// A mapped and painted drawing is set up first, so that there is a picture and a model to lose
// when the second reading is refused.
TEST_P(RefusedDrawings, KeepTheDrawingOnShowAndSayWhy) {
  const RefusedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(example("t_junction_layers.txt"));
  ASSERT_TRUE(d);
  accept(*d);
  // The good drawing and its map must leave no message behind, or the count of one after the bad
  // file would not belong to that file.
  ASSERT_EQ(messages(), Messages{});
  const size_t segments = cal().read_info().segments.size();
  ASSERT_GT(segments, 0u);
  // A deep copy is taken so that later painting on the window's image cannot alter the picture
  // kept for comparison.
  const QImage before = cal().image1().copy();
  const auto cells_before = model_cells();

  // The bad file is opened with cm chosen, a unit the shown drawing does not have. If the refused
  // reading touched the label, it would no longer say m from the file.
  ASSERT_NO_FATAL_FAILURE(open(write("bad.dxf", c.bytes), "cm"));
  const Messages m = messages();
  ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
  EXPECT_NE(m[0].find(c.message_part), std::string::npos) << m[0];
  EXPECT_EQ(cal().units_label->text(), "単位：m（ファイル）");
  EXPECT_EQ(cal().read_info().segments.size(), segments);
  EXPECT_EQ(drawing_layers(cal().read_info().segments).size(), kTJunctionLayers.size());
  EXPECT_EQ(cal().image1(), before);
  EXPECT_EQ(model_cells(), cells_before);
}

// Wraps the body in a complete ENTITIES section with its end marks. An empty body therefore gives
// a well-formed file without any lines, not a damaged one.
std::string entities(const std::string& body) {
  return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// The binary case passes a length because its signature ends in a zero byte, at which a plain C
// string would stop: 18 letters and spaces, CR, LF, 0x1A and 0 make 22. The truncated case
// announces four vertices and ends after group code 20, before the value. The rotated block is
// inserted at 45 degrees, while multiples of 90 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Drawings, RefusedDrawings,
    ::testing::Values(
        RefusedCase{"no_lines", entities(""), kDrawingTooFewLinesMessage},
        RefusedCase{"arc_in_a_polyline",
                    entities("0\nLWPOLYLINE\n8\n壁\n90\n2\n70\n0\n10\n0\n20\n0\n42\n0.5\n10\n100\n20\n0\n"),
                    "円弧（ふくらみ）があります"},
        RefusedCase{"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string(64, '\x01'),
                    kDxfBinaryMessage},
        RefusedCase{"truncated", "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\n壁\n90\n4\n10\n0\n20\n",
                    kDxfInvalidMessage},
        RefusedCase{"number_that_does_not_convert", entities("0\nLINE\n8\n0\n10\nabc\n20\n0\n11\n100\n21\n0\n"),
                    kDxfInvalidMessage},
        RefusedCase{"rotated_block",
                    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n"
                    "0\nENDBLK\n0\nENDSEC\n" +
                        entities("0\nINSERT\n2\nB\n10\n0\n20\n0\n50\n45\n"),
                    "90°の倍数でない回転は読み込めません"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.name); });

// ---- the dialog -------------------------------------------------------------------

TEST_F(DrawingLayers, TheDialogListsTheDrawingsLayersUnassigned) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = layer_dialog();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->table->rowCount(), static_cast<int>(kTJunctionLayers.size()));
  ASSERT_EQ(d->material_boxes.size(), kTJunctionLayers.size());
  for (size_t i = 0; i < kTJunctionLayers.size(); ++i) {
    const int row = static_cast<int>(i);
    EXPECT_EQ(d->table->item(row, 0)->text().toStdString(), kTJunctionLayers[i].layer);
    EXPECT_EQ(d->choice(row), kLayerUnassigned);
    // The table cell and material_boxes hold the same widget, so a test may reach a row's choice
    // through either.
    EXPECT_EQ(d->table->cellWidget(row, 1), d->material_boxes[i]);
  }
  // 未指定, 材料なし and the 36 rows of the material table with their names.
  QComboBox* box = d->material_boxes[0];
  ASSERT_EQ(box->count(), 2 + kSymbolCount);
  EXPECT_EQ(box->itemText(0), "未指定");
  EXPECT_EQ(box->itemText(1), "材料なし");
  const MaterialRowText& row1 = st().mat_rows[static_cast<size_t>(symbol_index('1'))];
  ASSERT_FALSE(row1.name.empty());
  // The box's items carry the symbol index as their data, so findData gives the position of a
  // material without counting the two leading entries.
  EXPECT_EQ(box->itemText(box->findData(symbol_index('1'))).toStdString(), "1 " + row1.name);
  EXPECT_EQ(d->side_box->currentText(), "なし");
  // An untouched dialog yields an empty map: unassigned layers make no entries, and なし leaves the
  // indoor side without a value.
  EXPECT_FALSE(d->layer_map().indoor);
  EXPECT_TRUE(d->layer_map().entries.empty());
}

TEST_F(DrawingLayers, ShiftJisLayerNamesAreShownInJapanese) {
  const std::string layer = utf8_to_sjis("断熱材");
  std::vector<DXFLINE> segs(3);
  const char* names[] = {"0", layer.c_str(), "0"};
  // The layer field is a fixed array, so snprintf bounds the copy and ends it with a zero. Layer
  // "0" is used by the first and third segment but is expected once, at the place of its first
  // use.
  for (size_t i = 0; i < segs.size(); ++i) std::snprintf(segs[i].layer, sizeof segs[i].layer, "%s", names[i]);
  EXPECT_EQ(drawing_layers(segs), (std::vector<std::string>{"0", layer}));
  EXPECT_EQ(layer_display_name(layer), "断熱材");
  EXPECT_EQ(layer_display_name("壁"), "壁");
  // The literal is split because "\xFFB" would be read as one hex escape that swallows the B. The
  // byte 0xFF fits neither UTF-8 nor Shift-JIS and is shown as '?', while the letters around it
  // survive.
  EXPECT_EQ(layer_display_name(std::string("A\xFF") + "B"), "A?B");
}

TEST_F(DrawingLayers, ReadingAMappingFileFillsTheChoices) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(example("t_junction_layers.txt"));
  ASSERT_TRUE(d);
  EXPECT_EQ(messages(), Messages{});
  for (size_t i = 0; i < kTJunctionLayers.size(); ++i)
    EXPECT_EQ(d->choice(static_cast<int>(i)), symbol_of(kTJunctionLayers[i].symbol)) << kTJunctionLayers[i].layer;
  // Row 7 is 分割線, given as '-' in the file: it counts as a choice made and is shown as 材料なし, not
  // as 未指定.
  EXPECT_EQ(d->material_boxes[7]->currentText(), "材料なし");

  EXPECT_EQ(d->side_box->currentText(), "なし");
  // With no outdoor side in the file, the box falls back to the side opposite the indoor one.
  EXPECT_EQ(d->outdoor_box->currentText(), "室外側：室内側の反対");

  // A second file takes the layers it names and leaves the others unassigned.
  const std::string partial = write("partial.txt", "断熱材 = 2\n@indoor = top\n@outdoor = left\n");
  dialogs.answer_open(partial);
  push(d->load_button);
  EXPECT_EQ(messages(), Messages{});
  // Index 4 is 断熱材, the one layer the second file names, and 2 is the index of symbol '2'. The
  // other seven rows lose what the first file gave them, so a reading replaces the choices and
  // does not merge into them.
  for (size_t i = 0; i < kTJunctionLayers.size(); ++i)
    EXPECT_EQ(d->choice(static_cast<int>(i)), i == 4 ? 2 : kLayerUnassigned) << kTJunctionLayers[i].layer;
  EXPECT_EQ(d->side_box->currentText(), "室内側：上");
  EXPECT_EQ(d->outdoor_box->currentText(), "室外側：左");
  EXPECT_EQ(d->layer_map().outdoor, DrawingSide::Left);
}

TEST_F(DrawingLayers, AMappingFileThatCannotBeReadIsShownAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(example("t_junction_layers.txt"));
  ASSERT_TRUE(d);
  // The first line is valid and the second is not. The file has to be refused as a whole, leaving
  // the rows as the earlier map set them.
  const std::string bad = write("bad.txt", "コンクリート = 1\n断熱材 = ?\n");
  struct Case {
    const char* name;
    std::string path;
  };
  for (const Case& c : {Case{"bad symbol", bad}, Case{"missing file", dir.path() + "/none.txt"}}) {
    SCOPED_TRACE(c.name);
    // Messages pile up over the rounds, so they are cleared to let the count of one stand for this
    // file alone.
    dialogs.clear_messages();
    dialogs.answer_open(c.path);
    push(d->load_button);
    const Messages m = messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NE(m[0].find(c.path), std::string::npos) << m[0];
    for (size_t i = 0; i < kTJunctionLayers.size(); ++i)
      EXPECT_EQ(d->choice(static_cast<int>(i)), symbol_of(kTJunctionLayers[i].symbol));
  }
  // Cancelling the file dialog leaves the choices too.
  dialogs.clear_messages();
  // A cancelled file dialog is no error: no message appears, unlike for the missing file above.
  dialogs.cancel_next(ScriptedDialogService::Kind::OpenFile);
  push(d->load_button);
  EXPECT_EQ(messages(), Messages{});
  EXPECT_EQ(d->choice(3), symbol_index('1'));
}

TEST_F(DrawingLayers, SavedChoicesReadBackAsTheSameMap) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = layer_dialog();
  ASSERT_TRUE(d);
  // Rows 1 and 6 stay unassigned and row 7 takes -1. The -1 is saved as an entry of its own and
  // the unassigned rows are left out, which makes 8 - 2 = 6 entries in the file.
  const int chosen[] = {symbol_index('X'), kLayerUnassigned,  symbol_index('3'), symbol_index('1'),
                        symbol_index('D'), symbol_index('9'), kLayerUnassigned,  -1};
  for (int i = 0; i < 8; ++i) d->set_choice(i, chosen[i]);
  d->side_box->setCurrentText("室内側：左");
  d->outdoor_box->setCurrentText("室外側：上");

  const std::string path = dir.path() + "/saved.txt";
  dialogs.answer_save(path);
  push(d->save_button);
  ASSERT_EQ(messages(), Messages{});
  // The file is first parsed directly, without the dialog, so that an error in saving cannot be
  // hidden by a matching error in loading.
  const LayerMap map = parse_layer_map(read_file_bytes(path));
  EXPECT_EQ(map.indoor, DrawingSide::Left);
  EXPECT_EQ(map.outdoor, DrawingSide::Top);
  ASSERT_EQ(map.entries.size(), 6u);
  for (int i = 0; i < 8; ++i) {
    const LayerMapEntry* e = map.find(kTJunctionLayers[static_cast<size_t>(i)].layer);
    if (chosen[i] == kLayerUnassigned) {
      EXPECT_EQ(e, nullptr) << kTJunctionLayers[static_cast<size_t>(i)].layer;
    } else {
      ASSERT_NE(e, nullptr) << kTJunctionLayers[static_cast<size_t>(i)].layer;
      EXPECT_EQ(e->symbol, chosen[i]);
    }
  }

  // Read into a fresh dialog, the file gives the same choices.
  std::unique_ptr<LayerMapDialog> again = dialog_with_map(path);
  ASSERT_TRUE(again);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(again->choice(i), chosen[i]);
  EXPECT_EQ(again->side_box->currentText(), "室内側：左");
  EXPECT_EQ(again->outdoor_box->currentText(), "室外側：上");
}

TEST_F(DrawingLayers, IndoorAndOutdoorOnOneSideAreRefusedOnSaveAndOnOk) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(example("t_junction_layers.txt"));
  ASSERT_TRUE(d);
  // Both boxes are set to the bottom side by hand, over a map that is otherwise complete, so the
  // sides are the sole reason for the two refusals below.
  d->side_box->setCurrentText("室内側：下");
  d->outdoor_box->setCurrentText("室外側：下");
  const std::string path = dir.path() + "/sides.txt";
  dialogs.answer_save(path);
  push(d->save_button);
  Messages m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("室内側と室外側が同じ辺"), std::string::npos) << m[0];
  // The check comes before the writing: a refused save leaves no file at the chosen path.
  EXPECT_FALSE(std::filesystem::exists(path));

  dialogs.clear_messages();
  const QImage before = cal().image1().copy();
  const auto cells_before = model_cells();
  accept(*d);
  m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("室内側と室外側が同じ辺（下）"), std::string::npos) << m[0];
  // The layers do have materials from the map, yet none is painted: the conflict of sides stops
  // the whole application, not just the sides.
  EXPECT_EQ(cal().image1(), before);
  EXPECT_EQ(model_cells(), cells_before);
}

TEST_F(DrawingLayers, ALayerNameTheFileCannotHoldIsRefusedWhenSaved) {
  std::string dxf = overlapping_squares_dxf();
  // The four characters 8, newline, B, newline are the layer pair of the second square, which
  // renames its layer to "B=2". In a mapping file '=' stands between name and symbol, so an entry
  // with this name could not be read back.
  dxf.replace(dxf.find("8\nB\n"), 4, "8\nB=2\n");
  ASSERT_NO_FATAL_FAILURE(open(write("odd.dxf", dxf)));
  std::unique_ptr<LayerMapDialog> d = layer_dialog();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->layers(), (std::vector<std::string>{"A", "B=2"}));
  d->set_choice(0, symbol_index('1'));
  d->set_choice(1, symbol_index('2'));
  const std::string path = dir.path() + "/odd.txt";
  dialogs.answer_save(path);
  push(d->save_button);
  const Messages m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("画層「B=2」"), std::string::npos) << m[0];
  EXPECT_FALSE(std::filesystem::exists(path));

  // Left unassigned, the layer is not written and the rest is saved.
  d->set_choice(1, kLayerUnassigned);
  dialogs.clear_messages();
  dialogs.answer_save(path);
  push(d->save_button);
  EXPECT_EQ(messages(), Messages{});
  const LayerMap map = parse_layer_map(read_file_bytes(path));
  ASSERT_EQ(map.entries.size(), 1u);
  EXPECT_EQ(map.entries[0].name, "A");
}

// ---- applying the choices -----------------------------------------------------------

TEST_F(DrawingLayers, TheMappedTJunctionGivesTheHandMadeModelsResult) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(example("t_junction_layers.txt"));
  ASSERT_TRUE(d);
  accept(*d);
  ASSERT_EQ(messages(), Messages{});

  // Every cell has its material, in the model and in the picture (where the
  // cell is wide enough to show: a strip thinner than a pixel is a line).
  const CellPicture& pic = cal().drawing().cells;
  // Counts the cells whose colour could be compared. The loop skips cells hidden under a line, and
  // the check after it demands that more than half remain, so that the comparison cannot pass by
  // skipping nearly everything.
  int shown = 0;
  for (int i = 0; i < pic.cols(); ++i)
    for (int j = 0; j < pic.rows(); ++j) {
      const int s = st().input.model[i][j];
      // Symbol '0' is what a cell without material holds, so no cell of the fully mapped drawing
      // may keep it. This is checked before the skip because the model can be judged even where
      // the picture cannot.
      EXPECT_NE(s, symbol_index('0')) << "cell " << i << "," << j;
      if (centre_pixel(i, j) == kBlack) continue;
      ++shown;
      EXPECT_EQ(centre_pixel(i, j), st().input.mat_table[static_cast<size_t>(s)].colour) << "cell " << i << "," << j;
    }
  EXPECT_GT(shown, pic.cols() * pic.rows() / 2);

  TForm_QZ1& w = main_window();
  // The drawing has to be converted into the model before the main window's steps are run;
  // messages are checked between the steps so that a failure shows at the one that caused it.
  trigger(cal().convert);
  click(w.BitBtn2);
  ASSERT_EQ(messages(), Messages{});
  ASSERT_TRUE(type(w.Edit3, "2.9"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  // isVisibleTo asks whether the field would show if its window were shown, so the answer does not
  // depend on the window being on screen.
  if (w.Edit5->isVisibleTo(&w)) {
    ASSERT_TRUE(type(w.Edit5, "1"));
  }
  click(w.BitBtn3);
  ASSERT_EQ(messages(), Messages{});
  click(w.BitBtn5);
  ASSERT_EQ(messages(), Messages{});
  ASSERT_TRUE(st().solution.converged);
  // The value is copied out now because calculating the example below replaces the result in the
  // same state.
  const double k_drawing = st().indicators.k_eff;

  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // The two results are compared exactly, without a tolerance: the model made from the drawing has
  // to lead to the same number as the hand-made one, not merely to a close one.
  EXPECT_EQ(st().indicators.k_eff, k_drawing);
}

TEST_F(DrawingLayers, RegionsNoOutlineHoldsStayWhiteAndAreNamed) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  // This map gives seven of the eight layers and leaves out 室内空気, so the area of the indoor air
  // has no material to take.
  const std::string map = write("no_indoor.txt",
                                "コンクリート = 1\nモルタル = 3\n石膏ボード = 9\n断熱材 = D\n外気 = X\n"
                                "断熱境界 = Z\n分割線 = -\n");
  std::unique_ptr<LayerMapDialog> d = dialog_with_map(map);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->choice(6), kLayerUnassigned) << "室内空気";
  accept(*d);
  const Messages m = messages();
  // One message covers both matters, the layer left unassigned and the range without material, and
  // the choices that were made are applied all the same.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("室内空気"), std::string::npos) << m[0];
  EXPECT_NE(m[0].find("材料の決まらない範囲"), std::string::npos) << m[0];
  EXPECT_NE(m[0].find("QZ1モデルに変換"), std::string::npos) << "the message says how to go on: " << m[0];

  // The indoor air of the hand-made model (bottom rows) stays white and
  // without material; the rest is painted.
  const CellPicture& pic = cal().drawing().cells;
  int white = 0;
  for (int i = 0; i < pic.cols(); ++i)
    for (int j = 0; j < pic.rows(); ++j) {
      if (centre_pixel(i, j) == kBlack) continue;  // a strip thinner than a pixel
      // Model and picture have to agree in both directions: a cell without material is white, and
      // a cell with one is not.
      if (st().input.model[i][j] == symbol_index('0')) {
        ++white;
        EXPECT_EQ(centre_pixel(i, j), kWhite) << "cell " << i << "," << j;
      } else {
        EXPECT_NE(centre_pixel(i, j), kWhite) << "cell " << i << "," << j;
      }
    }
  EXPECT_GT(white, 0);
  // Row 0 is the lowest row of the drawing, so [0][0] is its bottom left corner.
  EXPECT_EQ(st().input.model[0][0], symbol_index('0')) << "the bottom left corner is indoor air";
}

TEST_F(DrawingLayers, OverlappingOutlinesAreRefusedAndNothingChanges) {
  const std::string path = write("overlap.dxf", overlapping_squares_dxf());
  ASSERT_NO_FATAL_FAILURE(open(path));
  // Opening the file brings no complaint: the overlap matters once materials are to be applied,
  // and is reported then.
  ASSERT_EQ(messages(), Messages{});
  std::unique_ptr<LayerMapDialog> d = layer_dialog();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->layers(), (std::vector<std::string>{"A", "B"}));
  d->set_choice(0, symbol_index('1'));
  d->set_choice(1, symbol_index('2'));
  const QImage before = cal().image1().copy();
  const auto cells_before = model_cells();

  accept(*d);
  const Messages m = messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_NE(m[0].find("画層「A」と画層「B」"), std::string::npos) << m[0];
  EXPECT_NE(m[0].find("重なっています"), std::string::npos) << m[0];
  EXPECT_EQ(cal().image1(), before);
  EXPECT_EQ(model_cells(), cells_before);
}

// Two layers whose names share their first 20 bytes (a Japanese name reaches
// them at its 7th character) are two rows of the dialog, each with its whole
// name, and take their own materials.
TEST_F(DrawingLayers, LayersAlikeInTheirFirstTwentyBytesStayApart) {
  // In UTF-8 外壁 takes 6 bytes, '_' 1 and コンクリ 12, which makes 19, so the 20th byte lies inside the
  // character ー. Names cut at that length would be equal and also end in a broken character.
  const std::string a = "外壁_コンクリート_厚150";
  const std::string b = "外壁_コンクリート_鉄骨柱";
  ASSERT_EQ(a.substr(0, 20), b.substr(0, 20));
  auto square = [](const std::string& layer, int x0) {
    std::string t = "0\nLWPOLYLINE\n8\n" + layer + "\n90\n4\n70\n1\n";
    const int xs[] = {x0, x0 + 100, x0 + 100, x0};
    // y starts at x0 as well, so the squares lie on a diagonal, 0 to 100 and 200 to 300. They do
    // not touch, and no overlap can be the cause of a message.
    const int ys[] = {x0, x0, x0 + 100, x0 + 100};
    for (int i = 0; i < 4; ++i) t += "10\n" + std::to_string(xs[i]) + "\n20\n" + std::to_string(ys[i]) + "\n";
    return t;
  };
  const std::string path =
      write("alike.dxf", "0\nSECTION\n2\nENTITIES\n" + square(a, 0) + square(b, 200) + "0\nENDSEC\n0\nEOF\n");
  ASSERT_NO_FATAL_FAILURE(open(path));
  ASSERT_EQ(messages(), Messages{});
  std::unique_ptr<LayerMapDialog> d = layer_dialog();
  ASSERT_TRUE(d);
  ASSERT_EQ(d->layers(), (std::vector<std::string>{a, b}));
  // Each gets its own material: no refusal that names both as one.
  d->set_choice(0, symbol_index('1'));
  d->set_choice(1, symbol_index('H'));
  accept(*d);
  // Messages as such are allowed, since the space around the two squares belongs to no outline.
  // What must not appear is the second layer's name, which would mean that its material was
  // refused.
  for (const std::string& m : messages()) EXPECT_EQ(m.find(b), std::string::npos) << m;
}

TEST_F(DrawingLayers, TheButtonOpensTheDialogAndCancelChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(open(example("t_junction_layers.dxf")));
  const QImage before = cal().image1().copy();
  const auto cells_before = model_cells();
  // Stays -1 if the timer finds no layer dialog, so the row count checked after the click also
  // proves that the button opened one.
  int rows_shown = -1;
  // The click does not return until the modal dialog closes, so the work on the dialog is queued
  // beforehand and runs inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<LayerMapDialog*>(QApplication::activeModalWidget());
    if (!d) return;
    rows_shown = d->table->rowCount();
    // Choices made, then cancelled.
    for (int i = 0; i < rows_shown; ++i) d->set_choice(i, symbol_index('1'));
    // Closing the dialog is what lets the click return. The choices set just before give the
    // cancelling something to discard; with an untouched dialog the unchanged picture would prove
    // little.
    d->cancel_button->click();
  });
  click(cal().layers_button);
  EXPECT_EQ(rows_shown, static_cast<int>(kTJunctionLayers.size()));
  EXPECT_EQ(messages(), Messages{});
  EXPECT_EQ(cal().image1(), before);
  EXPECT_EQ(model_cells(), cells_before);
}

}  // namespace
}  // namespace qz1::ui::test
