// The material the drawing-to-model window paints with, shown below its
// drawing: the colour and "symbol name" of the material picked in the material
// window, "（未選択）" before any is picked.
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "model/symbols.h"
#include "ui/colour_swatch.h"
#include "ui/drawing_window.h"
#include "ui/material_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Maps a symbol to its row: '0' to '9' give 0 to 9 and letters go on from 10, so 'D' gives 13 and
// 'V' gives 31. The same row indexes the swatches, the name fields and the material table. Other
// characters are not checked, so callers pass only digits and capitals.
size_t row_of(char symbol) {
  return static_cast<size_t>(symbol < 'A' ? symbol - '0' : symbol - 'A' + 10);
}

class PaintMaterial : public UiTest {
 protected:
  // Window creation is held back until the material file is set as the candidate, so the flag must
  // be cleared before the base set-up runs. The drawing window is shown because Qt reports a child
  // widget as visible only when its window is.
  void SetUp() override {
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->material_candidates = {QZ1_MATERIAL_FILE};
    create_windows();
    Form_cal2d->show();
  }
  PaintMaterialSwatch& swatch() { return *Form_cal2d->paint_material; }
  void pick(char symbol) { QTest::mouseClick(Form_mat->swatches[row_of(symbol)], Qt::LeftButton); }
  // Reads the table at the time of the call, so after a recolouring it gives the new colour.
  uint32_t colour_of(char symbol) { return st().input.mat_table[row_of(symbol)].colour; }
};

TEST_F(PaintMaterial, NothingPickedAtFirst) {
  EXPECT_FALSE(swatch().picked());
  EXPECT_EQ(swatch().text().toStdString(), kNoPaintMaterialText);
  EXPECT_TRUE(swatch().isVisible());
  EXPECT_TRUE(swatch().label->isVisible());
}

struct PickCase {
  const char* name;
  char symbol;
  const char* text;
};
void PrintTo(const PickCase& c, std::ostream* os) {
  *os << c.name;
}

class PaintMaterialPick : public PaintMaterial, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PaintMaterialPick, PickingAMaterialShowsItsColourSymbolAndName) {
  const PickCase& k = GetParam();
  pick(k.symbol);
  EXPECT_TRUE(swatch().picked());
  EXPECT_EQ(swatch().colour(), colour_of(k.symbol));
  // The inner swatch is checked apart from the widget's own colour, as one could change without
  // the other.
  EXPECT_EQ(swatch().swatch->colour(), colour_of(k.symbol));
  EXPECT_EQ(swatch().text().toStdString(), k.text);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Materials, PaintMaterialPick,
                         ::testing::Values(PickCase{"Concrete", '1', "1 普通コンクリート"},
                                           PickCase{"Foam", 'D', "D 押出法ポリスチレンフォーム3種"},
                                           PickCase{"IndoorSurface", 'V', "V 室内表面（１）"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(PaintMaterial, EveryPickReplacesTheShownMaterial) {
  pick('1');
  pick('9');
  EXPECT_EQ(swatch().colour(), colour_of('9'));
  EXPECT_EQ(swatch().text().toStdString(), "9 せっこうボード");
}

TEST_F(PaintMaterial, RenamedMaterialIsShownByItsNewName) {
  pick('2');
  QLineEdit* name = Form_mat->name_fields[row_of('2')];
  ASSERT_TRUE(type(name, "軽量コンクリート改"));
  // Return follows the typing, and the material is not picked again: the shown text has to follow
  // the new name by itself.
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(swatch().text().toStdString(), "2 軽量コンクリート改");
}

TEST_F(PaintMaterial, RecolouredPickedMaterialNoLongerMatchesThePaintColour) {
  pick('1');
  // Kept by value before the recolouring, since colour_of('1') gives 0x123456 afterwards.
  const uint32_t picked = colour_of('1');
  // The answer has to be ready before the right click that asks for a colour.
  dialogs.answer_colour(0x123456);
  QTest::mouseClick(Form_mat->swatches[row_of('1')], Qt::RightButton);
  ASSERT_EQ(colour_of('1'), 0x123456u);
  // A click still paints the colour picked, which is no material's now.
  EXPECT_TRUE(swatch().picked());
  EXPECT_EQ(swatch().colour(), picked);
  EXPECT_EQ(swatch().text().toStdString(), "（該当する材料なし）");
  // Picked again: the material with its new colour.
  pick('1');
  EXPECT_EQ(swatch().colour(), 0x123456u);
  EXPECT_EQ(swatch().text().toStdString(), "1 普通コンクリート");
}

}  // namespace
}  // namespace qz1::ui::test
