// Texts that do not convert: the message names the field as the window
// labels it (the grid column or row of a dimension, the material row by its
// symbol and name) and shows the text as it was typed. Full-width digits,
// minus signs and points convert as their ASCII forms in every number field.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "support/files.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Spoiler = std::function<void(UiTest&, TForm_QZ1&)>;

Spoiler cell(TextGridView* TForm_QZ1::*grid, int col, int row, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.set_cell(w.*grid, col, row, text)); };
}

Spoiler field(QLineEdit* TForm_QZ1::*edit, const char* text) {
  return [=](UiTest& t, TForm_QZ1& w) { ASSERT_TRUE(t.type(w.*edit, text)); };
}

Spoiler material_value(int row, const char* text) {
  return [=](UiTest& t, TForm_QZ1&) { ASSERT_TRUE(t.type(Form_mat->value_fields[static_cast<size_t>(row)], text)); };
}

enum class Step { Check, Average };

struct MessageCase {
  const char* name;
  Step step;
  Spoiler spoil;
  const char* message;
};
void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class ConversionMessages : public UiTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ConversionMessages, NameTheFieldAndShowTheTextAsTyped) {
  const MessageCase& c = GetParam();
  TForm_QZ1& w = main_window();
  if (c.step == Step::Check) {
    ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  } else {
    ASSERT_NO_FATAL_FAILURE(check_plain_wall());
    ASSERT_TRUE(type(w.Edit3, "2"));
    ASSERT_TRUE(type(w.Edit4, "1"));
  }
  ASSERT_NO_FATAL_FAILURE(c.spoil(*this, w));
  const MainWindowView before = read_main_window(w);
  click(c.step == Step::Check ? w.BitBtn2 : w.BitBtn3);
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  EXPECT_EQ(read_main_window(w), before);
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ConversionMessages,
    ::testing::Values(MessageCase{"Width", Step::Check, cell(&TForm_QZ1::StringGrid1, 2, 1, "0,5"),
                                  "X方向寸法 2列目：'0,5' は有効な浮動小数点数ではありません。"},
                      MessageCase{"HeightWithUnit", Step::Check, cell(&TForm_QZ1::StringGrid2, 1, 1, "２００ｍｍ"),
                                  "Y方向寸法 1行目：'２００ｍｍ' は有効な浮動小数点数ではありません。"},
                      MessageCase{"MaterialValue", Step::Check, material_value(10, "abc"),
                                  "記号A（material10）の物性値：'abc' は有効な浮動小数点数ではありません。"},
                      MessageCase{"MaterialValueChangedAfterTheCheck", Step::Average, material_value(1, "１．６Ｗ"),
                                  "記号1（material1）の物性値：'１．６Ｗ' は有効な浮動小数点数ではありません。"},
                      MessageCase{"Pitch", Step::Average, field(&TForm_QZ1::Edit3, "abc"),
                                  "熱橋ピッチ：'abc' は有効な浮動小数点数ではありません。"},
                      MessageCase{"PitchFullWidthWithUnit", Step::Average, field(&TForm_QZ1::Edit3, "３ｍ"),
                                  "熱橋ピッチ：'３ｍ' は有効な浮動小数点数ではありません。"},
                      MessageCase{"RepresentativeSection", Step::Average, field(&TForm_QZ1::Edit4, "１番"),
                                  "代表断面：'１番' は有効な整数ではありません。"}),
    [](const auto& row) { return std::string(row.param.name); });

class FullWidthNumbers : public UiTest {};

// The plain wall typed with full-width digits, points and minus signs in every
// number field gives what the ASCII texts give, to the last digit.
TEST_F(FullWidthNumbers, GiveTheSameCalculationAsAsciiTexts) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  const float ka = st().checked.ka;
  const float k_eff = st().indicators.k_eff;
  const float u = st().checked.sc_x[1].u;

  // The same model again, everything typed in full width, back in the main
  // window after the progress window of the calculation.
  trigger(main_window().N2);
  dialogs.clear_messages();
  TForm_QZ1& w = main_window();
  w.activateWindow();
  QApplication::processEvents();
  ASSERT_TRUE(type(Form_mat->value_fields[1], "１．６"));
  ASSERT_TRUE(type(Form_mat->value_fields[kSymV], "０．１１"));
  ASSERT_TRUE(type(w.Edit1, "２"));
  ASSERT_TRUE(type(w.Edit2, "１"));
  click(w.BitBtn1);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(set_cell(w.StringGrid1, 1, 1, "０．５"));
  ASSERT_TRUE(set_cell(w.StringGrid1, 2, 1, "．５"));
  ASSERT_TRUE(set_cell(w.StringGrid2, 1, 1, "０．２"));
  const char* rows[] = {"ZXXZ", "Z11Z", "ZVVZ"};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(set_cell(w.StringGrid3, i + 1, j + 1, std::string(1, rows[j][i])));
  click(w.BitBtn2);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(type(w.Edit3, "２．０"));
  ASSERT_TRUE(type(w.Edit4, "１"));
  ASSERT_TRUE(type(w.Edit5, "＋１"));
  click(w.BitBtn3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  click(w.BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});

  EXPECT_EQ(st().checked.sc_x[1].u, u);
  EXPECT_EQ(st().checked.ka, ka);
  EXPECT_EQ(st().indicators.k_eff, k_eff);
  EXPECT_FLOAT_EQ(st().input.pitch, 2.0f);
  // The fields keep what was typed.
  EXPECT_EQ(Form_mat->value_fields[1]->text().toStdString(), "１．６");
  EXPECT_EQ(cell(w.StringGrid1, 1, 1), "０．５");
}

// Saving the material table names the row whose value is no number, and
// writes nothing.
TEST_F(FullWidthNumbers, SavingMaterialsNamesTheRowThatIsNoNumber) {
  const std::string path = dir.file("saved.mdf");
  ASSERT_TRUE(type(Form_mat->value_fields[12], "０.０２４ｋ"));
  dialogs.answer_save(path);
  trigger(Form_mat->N3);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "記号C（material12）の物性値：'０.０２４ｋ' は有効な浮動小数点数ではありません。"});
  EXPECT_FALSE(std::filesystem::exists(path));

  // A full-width value that converts is saved as its number.
  dialogs.clear_messages();
  ASSERT_TRUE(type(Form_mat->value_fields[12], "０.０２４"));
  dialogs.answer_save(path);
  trigger(Form_mat->N3);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_NE(qz1::test::read_bytes(path).find("   0.02400\r\n"), std::string::npos);
}

// The settings window: the same naming, and full-width texts stored as
// their numbers.
TEST_F(FullWidthNumbers, SettingsNameTheFieldAndTakeFullWidthTexts) {
  TForm_set_tem& set = *Form_set_tem;
  struct Case {
    const char* t_in;
    const char* t_out;
    const char* step;
    const char* message;
  };
  for (const Case& c : {Case{"２０度", "0", "2", "室内温度：'２０度' は有効な浮動小数点数ではありません。"},
                        Case{"20", "－５℃", "2", "外気温度：'－５℃' は有効な浮動小数点数ではありません。"},
                        Case{"20", "0", "1,5", "コンター線の間隔：'1,5' は有効な浮動小数点数ではありません。"}}) {
    dialogs.clear_messages();
    ASSERT_TRUE(type(set.Edit1, c.t_in));
    ASSERT_TRUE(type(set.Edit2, c.t_out));
    ASSERT_TRUE(type(set.Edit3, c.step));
    click(set.Button1);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    EXPECT_FLOAT_EQ(st().input.t_in, 20.0f);
  }
  dialogs.clear_messages();
  ASSERT_TRUE(type(set.Edit1, "２２．５"));
  ASSERT_TRUE(type(set.Edit2, "\u2212５"));
  ASSERT_TRUE(type(set.Edit3, "２．５"));
  click(set.Button1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FLOAT_EQ(st().input.t_in, 22.5f);
  EXPECT_FLOAT_EQ(st().input.t_out, -5.0f);
  EXPECT_DOUBLE_EQ(Form_output->contour_step, 2.5);
  EXPECT_FLOAT_EQ(Form_output->tem_low, -5.0f);
  EXPECT_FLOAT_EQ(Form_output->tem_high, 22.5f);
}

}  // namespace
}  // namespace qz1::ui::test
