/*
 * Exercises writing and reading of the model file, a CRLF, Shift-JIS text holding a title, counts,
 * widths, heights, the symbol grid, three indicator values and the material rows. The helpers put
 * a model into a ModelState; tests turn it into bytes with model_file_bytes or save_model_file,
 * then compare those with golden files or read them back through parse_model_file or
 * open_model_file. Tests that edit the text first convert it with from_crlf and restore the line
 * ends with to_crlf before reading. Refusal tests take a describe snapshot of state and window
 * before the bad call and compare it afterwards. Tests share no state: each builds its own
 * ModelState, and those that save do so in a temporary folder.
 */
#include "model/model_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "materials/material_file.h"
#include "materials/material_table.h"
#include "model/errors.h"
#include "model/workflow.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "text/convert.h"
#include "text/format.h"
#include "text/sjis.h"
#include "text/text_file.h"

namespace qz1 {
namespace {

// QZ1_TEST_DATA_DIR has to come from the build as a string; the golden files lie in its model
// subfolder.
const std::string kGoldenDir = std::string(QZ1_TEST_DATA_DIR) + "/model";

// A model put straight into the state, as the model check leaves it: widths,
// heights (grid order) and the symbol rows with the border ring, top first.
void make_model(ModelState& st, const std::vector<float>& w, const std::vector<float>& h,
                const std::vector<std::string>& rows) {
  // create_model has to come first, because it sets nx and ny, which the loops below rely on. They
  // count the border ring: eleven widths give nx = 13. So rows needs h.size() + 2 strings of
  // w.size() + 2 characters each, and a shorter one would be indexed past its end.
  create_model(st, static_cast<int>(w.size()), static_cast<int>(h.size()));
  // The widths go to indices 1 to w.size() and the heights likewise; index 0 and those after the
  // last value keep what create_model put there.
  for (size_t i = 0; i < w.size(); ++i) st.input.xl[static_cast<int>(i) + 1] = w[i];
  for (size_t i = 0; i < h.size(); ++i) st.input.ryl[static_cast<int>(i) + 1] = h[i];
  // The text is addressed row first but rmodel column first, so rows[j][i] goes to rmodel[i][j].
  // Swapping the indices would go unnoticed on a symmetric grid only.
  for (int j = 0; j < st.input.ny; ++j)
    for (int i = 0; i < st.input.nx; ++i)
      st.input.rmodel[i][j] = static_cast<int8_t>(symbol_index(rows[static_cast<size_t>(j)][static_cast<size_t>(i)]));
}

// Fills the whole material table, then renames the rows given here. Row numbers follow the
// symbols, digits first and then letters, so 1 is '1', 13 is 'D', 31 is 'V', 33 is 'X' and 35 is
// 'Z'. The Japanese names make the Shift-JIS conversion part of the tests, and several tests
// search for them literally, such as the concrete row in the malformed cases.
void set_materials(ModelState& st) {
  test::set_test_materials(st);
  st.mat_rows[0].name = "未使用";
  st.mat_rows[1].name = "普通コンクリート";
  st.mat_rows[13].name = "押出法ポリスチレンフォーム3種";
  st.mat_rows[31].name = "室内表面（１）";
  st.mat_rows[33].name = "屋外表面（１）";
  st.mat_rows[35].name = "断熱境界";
}

// A plain wall of ten columns: mortar, concrete, insulation, gypsum board.
void make_wall_10(ModelState& st) {
  // Exactly ten widths fill one line of the file, the boundary case for line wrapping. The row
  // with the single 7 is the fourth grid row, index 3, and occurs once, so later tests use it as a
  // search marker. Section 3 and type 2 differ for the same reason: "＝ 3" and "＝ 2" can be told
  // apart in the text.
  set_materials(st);
  make_model(st, {0.05f, 0.05f, 0.05f, 0.04f, 0.015f, 0.045f, 0.015f, 0.04f, 0.05f, 0.1f},
             {0.02f, 0.15f, 0.025f, 0.0125f},
             {"ZXXXXXXXXXXZ", "Z3333333333Z", "Z1111111111Z", "ZDDDDD7DDDDZ", "Z9999999999Z", "ZVVVVVVVVVVZ"});
  st.input.pitch = 0.91f;
  st.input.rep_section = 3;
  st.input.model_type = 2;
}

// Eleven columns, among them widths that fill their eight columns.
void make_wall_11(ModelState& st) {
  // Eleven columns and rows force a second line in both dimension lists. Written with four
  // decimals, 1234.5000 takes nine characters and -12.5000 exactly eight, so neither leaves a
  // leading blank inside an eight-column field. The last width, 1000.0, lands alone on the second
  // line.
  set_materials(st);
  make_model(st, {0.3f, 0.2f, 1234.5f, 0.1f, -12.5f, 0.05f, 0.05f, 0.05f, 0.1f, 0.2f, 1000.0f},
             {0.02f, 0.05f, 0.05f, 0.05f, 0.025f, 0.0125f, 0.05f, 0.1f, 0.15f, 0.2f, 0.25f},
             {"XXXXXXXXXXXXX", "Z33333333333Z", "Z11111111111Z", "Z11111111111Z", "Z11111111111Z", "ZDDDD111DDDDZ",
              "Z9999111W999Z", "VVVVV111VVVVV", "VVVVV111VVVVV", "VVVVV111VVVVV", "VVVVV111VVVVV", "VVVVV111VVVVV",
              "VVVVVZZZVVVVV"});
  st.input.pitch = 2.9f;
  st.input.rep_section = 1;
  st.input.model_type = 1;
}

// Everything of the state and the main window that opening a file may touch,
// as text, so that "nothing changed" is one comparison.
std::string describe(const ModelState& st, const MainFormState& f) {
  // A field that opening starts to change has to be added here as well, otherwise the refusal
  // tests can't notice a partial change to it.
  std::ostringstream o;
  o << st.input.nx << ' ' << st.input.ny << ' ' << st.model_alloc << ' ' << st.model_file_name << ' ' << st.input.pitch
    << ' ' << st.input.rep_section << ' ' << st.input.model_type << '\n';
  // The arrays are read only while a model is allocated, which lets the snapshot also be taken of
  // a state without one. The dimension loops include index nx and ny, so the entries beyond the
  // border are compared too.
  if (st.model_alloc) {
    for (int i = 0; i <= st.input.nx; ++i) o << st.input.xl[i] << ' ';
    for (int j = 0; j <= st.input.ny; ++j) o << st.input.ryl[j] << ' ';
    for (int i = 0; i < st.input.nx; ++i)
      for (int j = 0; j < st.input.ny; ++j) o << static_cast<int>(st.input.rmodel[i][j]) << ' ';
  }
  // Both copies of the material data are recorded, the table used for calculation and the row
  // texts shown to the user, since an aborted opening could leave them out of step.
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k)
    o << st.input.mat_symbol[k] << st.input.mat_table[k].value << st.input.mat_table[k].name << '|'
      << st.mat_rows[k].symbol << '|' << st.mat_rows[k].name << '|' << st.mat_rows[k].value << '\n';
  o << f.Edit1 << '|' << f.Edit2 << '|' << f.Edit3 << '|' << f.Edit4 << '|' << f.Edit5 << '\n';
  for (const TextGrid* g : {&f.StringGrid1, &f.StringGrid2, &f.StringGrid3}) {
    o << g->col_count() << 'x' << g->row_count() << ':';
    for (int r = 0; r < g->row_count(); ++r)
      for (int c = 0; c < g->col_count(); ++c) o << g->cell(c, r) << ',';
    o << '\n';
  }
  o << f.BitBtn1_visible << f.BitBtn2_visible << f.BitBtn3_visible << f.BitBtn4_visible << f.BitBtn5_visible
    << f.pitch_visible << f.section_visible << f.model_type_visible << f.grids_visible << f.SB_save_enabled
    << f.SB_disp_enabled << f.SB_modify_enabled << f.SB_cal_AU_enabled << f.SB_cal_tbc_enabled << f.result_disp_enabled
    << f.result_save_enabled << f.counts_read_only << f.grids_editable << f.grid_hints_shown;
  return o.str();
}

// ---- writing --------------------------------------------------------------

TEST(ModelFileWriter, TenColumnsFillOneLineWithoutAnEmptyLine) {
  ModelState st;
  make_wall_10(st);
  // The path is written into the title line and is therefore part of the golden file; changing it
  // here means changing wall10.qz1 too.
  std::string bytes = model_file_bytes(st, "C:\\Users\\設計\\wall10.qz1");
  EXPECT_TRUE(test::matches_golden(bytes, kGoldenDir + "/wall10.qz1"));
  std::string text = from_crlf(bytes);
  // The heading has to follow the tenth width directly. A writer that ends the line after ten
  // values and again after the list would leave an empty line between them.
  EXPECT_NE(text.find("  0.0500  0.0500  0.0500  0.0400  0.0150  0.0450  0.0150  0.0400  0.0500  0.1000\n"
                      "----------<yl>----------\n"),
            std::string::npos);
}

TEST(ModelFileWriter, ElevenColumnsWrapAfterTheTenthAndKeepFullFieldsApart) {
  ModelState st;
  make_wall_11(st);
  // Here too the path belongs to the golden bytes, this time with Japanese characters that the
  // title has to carry as Shift-JIS.
  std::string bytes = model_file_bytes(st, "/home/user/モデル/t11.qz1");
  EXPECT_TRUE(test::matches_golden(bytes, kGoldenDir + "/wall11.qz1"));
  std::string text = from_crlf(bytes);
  // 1234.5 and -12.5 fill their fields and get a blank; 1000.0 starts a line.
  EXPECT_NE(text.find("  0.3000  0.2000 1234.5000  0.1000 -12.5000  0.0500  0.0500  0.0500  0.1000  0.2000\n"
                      "1000.0000\n----------<yl>"),
            std::string::npos);
}

TEST(ModelFileWriter, TitleCharactersWithoutShiftJisFormBecomeQuestionMarks) {
  ModelState st;
  make_wall_10(st);
  std::string bytes = model_file_bytes(st, "/tmp/한\nx\x01/壁.qz1");
  std::string first = bytes.substr(0, bytes.find("\r\n"));
  EXPECT_EQ(sjis_to_utf8(first), "---------</tmp/??x?/壁.qz1>-----------");
  // The rest does not depend on the title.
  std::string other = model_file_bytes(st, "a");
  EXPECT_EQ(bytes.substr(bytes.find("\r\n")), other.substr(other.find("\r\n")));
}

TEST(ModelFileWriter, RefusesWithoutAModelOrWithBadMaterialTexts) {
  ModelState st;
  set_materials(st);
  // The materials are valid at this point, so the refusal can only come from the absent model.
  EXPECT_THROW(model_file_bytes(st, "x"), UserError);

  make_wall_10(st);
  test::TempDir dir;
  std::string path = dir.file("m.qz1");
  // Existing content in the target shows whether a refused save has already truncated or replaced
  // the file. It is compared after both material errors.
  test::write_bytes(path, "previous model");
  // A decimal comma is not accepted as a number. The row is put right again before the next fault
  // is set, so that each refusal has one cause.
  st.mat_rows[34].value = "0,04";
  EXPECT_THROW(save_model_file(st, path), ConversionError);
  st.mat_rows[34].value = "0.04";
  // In a material row blanks stand between name and value, so a name with a blank inside would not
  // come back as one name.
  st.mat_rows[8].name = "名前 空白";
  EXPECT_THROW(save_model_file(st, path), UserError);
  EXPECT_EQ(test::read_bytes(path), "previous model");
  st.mat_rows[8].name = "合板";
  // The target is the folder itself, so with valid materials the failure comes from the file
  // system side and has its own error type.
  EXPECT_THROW(save_model_file(st, dir.path()), FileError);
  save_model_file(st, path);
  EXPECT_EQ(test::read_bytes(path), model_file_bytes(st, path));
}

// A width of 0.00004 m is written "  0.0000" and the saved model would fail
// its own check when read back. The file stays exactly as it is written today;
// the writer names every value that comes back as 0.
struct LostModelValueCase {
  // One change to the ten-column wall and the messages that saving it has to return, in their
  // order. The change is a plain function pointer, so the lambdas in the table can't capture
  // anything.
  const char* name;
  void (*change)(ModelState& st);
  std::vector<std::string> lost;
};

class ModelValuesLostAsZero : public ::testing::TestWithParam<LostModelValueCase> {};

TEST_P(ModelValuesLostAsZero, AreNamedAndTheFileIsWrittenAsAlways) {
  const LostModelValueCase& c = GetParam();
  ModelState st;
  make_wall_10(st);
  c.change(st);
  test::TempDir dir;
  const std::string path = dir.file("lost.qz1");
  // The loss is reported through the return value, not by an exception; the save still goes
  // through, as the byte comparison that follows shows.
  EXPECT_EQ(save_model_file(st, path), c.lost);
  EXPECT_EQ(test::read_bytes(path), model_file_bytes(st, path)) << "the format does not change";

  // Each named width or height is one that reads back as 0.
  ModelState back;
  MainFormState form;
  // Opening succeeds even with a width of 0, because it does not run the model check. That is what
  // allows the values to be compared after the round trip.
  open_model_file(back, form, path);
  // True when some message begins with the given label. The blank appended to the label ends the
  // match at the label's own end, and rfind with position 0 tests the start only.
  auto named = [&](const std::string& what) {
    return std::any_of(c.lost.begin(), c.lost.end(), [&](const std::string& l) { return l.rfind(what + " ", 0) == 0; });
  };
  // Checks the list in both directions: a value is named exactly when it was not 0 before and is 0
  // after reading. A width already 0 in the model must not be named, and -0.00002 counts as lost
  // because it returns as negative zero, which equals 0. Material values have no such check here;
  // only the exact list covers them.
  for (int i = 1; i <= 10; ++i)
    EXPECT_EQ(named("X方向寸法の" + std::to_string(i) + "番目の値"), back.input.xl[i] == 0 && st.input.xl[i] != 0)
        << "xl " << i;
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(named("Y方向寸法の" + std::to_string(i) + "番目の値"), back.input.ryl[i] == 0 && st.input.ryl[i] != 0)
        << "ryl " << i;
  EXPECT_EQ(named("熱橋ピッチ"), back.input.pitch == 0 && st.input.pitch != 0);
}

// The limits follow from the decimals written: four for widths and heights, six for the pitch,
// five for material values. With four decimals 0.0001 survives, while 0.00004 rounds to 0.0000.
// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ModelValuesLostAsZero,
    ::testing::Values(LostModelValueCase{"normal_model", [](ModelState&) {}, {}},
                      LostModelValueCase{"smallest_width_kept", [](ModelState& st) { st.input.xl[3] = 0.0001f; }, {}},
                      LostModelValueCase{"zero_width_is_no_loss", [](ModelState& st) { st.input.xl[3] = 0; }, {}},
                      LostModelValueCase{"width_under_half_a_tenth_millimetre",
                                         [](ModelState& st) { st.input.xl[3] = 0.00004f; },
                                         {"X方向寸法の3番目の値 0.00004（ファイルでは 0.0000）"}},
                      LostModelValueCase{"negative_width",
                                         [](ModelState& st) { st.input.xl[10] = -0.00002f; },
                                         {"X方向寸法の10番目の値 -0.00002（ファイルでは -0.0000）"}},
                      LostModelValueCase{"height",
                                         [](ModelState& st) { st.input.ryl[4] = 0.00001f; },
                                         {"Y方向寸法の4番目の値 0.00001（ファイルでは 0.0000）"}},
                      LostModelValueCase{"pitch",
                                         [](ModelState& st) { st.input.pitch = 0.0000004f; },
                                         {"熱橋ピッチ 0.0000004（ファイルでは 0.000000）"}},
                      LostModelValueCase{"material_value_of_the_block",
                                         [](ModelState& st) { st.mat_rows[13].value = "0.000004"; },
                                         {"記号Dの物性値 0.000004（ファイルでは 0.00000）"}},
                      LostModelValueCase{"all_kinds_in_file_order",
                                         [](ModelState& st) {
                                           // The values are set in reverse of the expected order,
                                           // so the list can match only if it follows the file:
                                           // widths, heights, pitch, materials.
                                           st.mat_rows[1].value = "0.000001";
                                           st.input.pitch = 0.0000001f;
                                           st.input.ryl[1] = 0.00003f;
                                           st.input.xl[2] = 0.00004f;
                                           st.input.xl[1] = 0.00001f;
                                         },
                                         {"X方向寸法の1番目の値 0.00001（ファイルでは 0.0000）",
                                          "X方向寸法の2番目の値 0.00004（ファイルでは 0.0000）",
                                          "Y方向寸法の1番目の値 0.00003（ファイルでは 0.0000）",
                                          "熱橋ピッチ 0.0000001（ファイルでは 0.000000）",
                                          "記号1の物性値 0.000001（ファイルでは 0.00000）"}}),
    [](const ::testing::TestParamInfo<LostModelValueCase>& i) { return std::string(i.param.name); });

// ---- reading --------------------------------------------------------------

TEST(ModelFileReader, RoundTripReproducesTheModelAndFillsTheWindow) {
  ModelState st;
  make_wall_11(st);
  test::TempDir dir;
  std::string path = dir.file("t.qz1");
  save_model_file(st, path);

  // Reading into a fresh state ensures that what is compared came from the file or from creating
  // the model, not from the state that was saved.
  ModelState back;
  MainFormState form;
  // The window as a checked earlier model left it.
  form.BitBtn3_visible = true;
  // BitBtn4_visible and pitch_visible are set because opening must leave them alone. The other
  // fields get the opposite of what opening has to set, so a missing reset is seen.
  form.BitBtn4_visible = true;
  form.SB_cal_AU_enabled = true;
  form.SB_cal_tbc_enabled = true;
  form.result_disp_enabled = true;
  form.result_save_enabled = true;
  form.grids_editable = false;
  form.grid_hints_shown = true;
  form.pitch_visible = true;
  open_model_file(back, form, path);

  EXPECT_EQ(back.model_file_name, path);
  ASSERT_TRUE(back.model_alloc);
  EXPECT_EQ(back.input.nx, 13);
  EXPECT_EQ(back.input.ny, 13);
  EXPECT_EQ(form.Edit1, "11");
  EXPECT_EQ(form.Edit2, "11");
  // The loop also covers index 0 and the entries after the eleventh width. The file doesn't hold
  // these, so both states have to get them in the same way when the model is created.
  for (int i = 0; i <= back.input.nx; ++i) {
    // Four decimals: the value the file's text gives.
    EXPECT_EQ(back.input.xl[i], str_to_float32(strprintf("%.4f", static_cast<double>(st.input.xl[i])))) << "xl " << i;
  }
  // These heights need no more than four decimals, so they can be compared without going through
  // the text form.
  for (int j = 0; j <= back.input.ny; ++j) EXPECT_EQ(back.input.ryl[j], st.input.ryl[j]) << "ryl " << j;
  EXPECT_EQ(back.input.xl[3], 1234.5f);
  EXPECT_EQ(back.input.xl[5], -12.5f);
  EXPECT_EQ(back.input.xl[11], 1000.0f);
  for (int i = 0; i < back.input.nx; ++i)
    for (int j = 0; j < back.input.ny; ++j) {
      EXPECT_EQ(back.input.rmodel[i][j], st.input.rmodel[i][j]) << i << "," << j;
      // The symbol grid has a label column and row in front, which shifts each cell by one from
      // its rmodel index.
      EXPECT_EQ(form.StringGrid3.cell(i + 1, j + 1), std::string(1, standard_symbol(st.input.rmodel[i][j])));
    }
  // Dimension grids: ten a row, "###0.0###".
  EXPECT_EQ(form.StringGrid1.col_count(), 11);
  // One label row and two value rows: ten values fit in a row beside the label column, so the
  // eleventh width is at column 1, row 2, where the label reads "10+".
  EXPECT_EQ(form.StringGrid1.row_count(), 3);
  EXPECT_EQ(form.StringGrid1.cell(1, 1), "0.3");
  EXPECT_EQ(form.StringGrid1.cell(3, 1), "1234.5");
  EXPECT_EQ(form.StringGrid1.cell(5, 1), "-12.5");
  EXPECT_EQ(form.StringGrid1.cell(1, 2), "1000.0");
  EXPECT_EQ(form.StringGrid1.cell(0, 2), "10+");
  EXPECT_EQ(form.StringGrid2.cell(6, 1), "0.0125");
  EXPECT_EQ(form.StringGrid2.cell(1, 2), "0.25");
  // Pitch, representative section and model type: six decimals in the file.
  EXPECT_EQ(back.input.pitch, 2.9f);
  EXPECT_EQ(form.Edit3, "2.9");
  EXPECT_EQ(back.input.rep_section, 1);
  EXPECT_EQ(form.Edit4, "1");
  EXPECT_EQ(back.input.model_type, 1);
  EXPECT_EQ(form.Edit5, "1");
  // Materials: five decimals, the row texts.
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k) {
    // The expected value takes the same route as the file: row text to float, five decimals, float
    // again. The shown text is then derived from the number that was read, so its form may differ
    // from the text originally typed.
    EXPECT_EQ(back.mat_rows[k].name, st.mat_rows[k].name);
    EXPECT_EQ(back.input.mat_table[k].value,
              str_to_float32(strprintf("%.5f", static_cast<double>(str_to_float32(st.mat_rows[k].value)))));
    EXPECT_EQ(back.mat_rows[k].value, material_value_text(back.input.mat_table[k].value));
    EXPECT_EQ(back.mat_rows[k].symbol, std::string(1, standard_symbol(static_cast<int>(k))));
  }
  // The window after opening.
  EXPECT_FALSE(form.BitBtn1_visible);
  EXPECT_TRUE(form.BitBtn2_visible);
  EXPECT_FALSE(form.BitBtn3_visible);
  EXPECT_FALSE(form.BitBtn5_visible);
  EXPECT_TRUE(form.BitBtn4_visible) << "not touched by opening";
  EXPECT_TRUE(form.pitch_visible) << "not touched by opening";
  EXPECT_TRUE(form.SB_save_enabled);
  EXPECT_TRUE(form.SB_disp_enabled);
  EXPECT_FALSE(form.SB_cal_AU_enabled) << "the new model is not checked";
  EXPECT_FALSE(form.SB_cal_tbc_enabled);
  EXPECT_FALSE(form.result_disp_enabled) << "the results belong to the released model";
  EXPECT_FALSE(form.result_save_enabled);
  EXPECT_TRUE(form.counts_read_only);
  EXPECT_TRUE(form.grids_visible);
  EXPECT_TRUE(form.grids_editable);
  EXPECT_FALSE(form.grid_hints_shown);

  // Saved again, the file is the same.
  EXPECT_EQ(model_file_bytes(back, path), test::read_bytes(path));
}

TEST(ModelFileReader, ZeroIndicatorValuesShowAsZeroTexts) {
  // An indicator of 0 must appear as text rather than leave its field empty; the pitch keeps one
  // decimal, while the two integers have none.
  ModelState st;
  make_wall_10(st);
  st.input.pitch = 0;
  st.input.rep_section = 0;
  st.input.model_type = 0;
  test::TempDir dir;
  save_model_file(st, dir.file("z.qz1"));
  ModelState back;
  MainFormState form;
  open_model_file(back, form, dir.file("z.qz1"));
  EXPECT_EQ(form.Edit3, "0.0");
  EXPECT_EQ(form.Edit4, "0");
  EXPECT_EQ(form.Edit5, "0");
}

// The pitch field shows every decimal the file keeps, so the reopened model
// is calculated with the pitch it was saved with.
TEST(ModelFileReader, PitchKeepsItsDecimalsInTheField) {
  struct Case {
    float pitch;
    const char* shown;
  };
  // The values range from one decimal to the six that the file can hold. A field format with fewer
  // decimals would cut 0.123456, and the second expectation would then see a different pitch.
  for (const Case& c : {Case{0.455f, "0.455"}, Case{2.9f, "2.9"}, Case{1.8225f, "1.8225"}, Case{0.123456f, "0.123456"},
                        Case{910.0f, "910.0"}}) {
    ModelState st;
    make_wall_10(st);
    st.input.pitch = c.pitch;
    test::TempDir dir;
    save_model_file(st, dir.file("p.qz1"));
    ModelState back;
    MainFormState form;
    open_model_file(back, form, dir.file("p.qz1"));
    EXPECT_EQ(form.Edit3, c.shown);
    EXPECT_EQ(str_to_float32(form.Edit3), c.pitch) << "the field reads back as the saved pitch";
  }
}

TEST(ModelFileReader, FirstLineAndKeyWordsAreNotInterpreted) {
  ModelState st;
  make_wall_10(st);
  std::string text = from_crlf(model_file_bytes(st, "x"));
  // Drops the title line, after which the counts are the first line of the body. The replacement
  // has other words, a tab and a double blank, so the counts can only be found by their position
  // among the tokens. The numbers in the new title must not be taken for them.
  std::string body = text.substr(text.find('\n') + 1);
  body.replace(0, body.find('\n'), "columns 10\trows  4");
  std::string bytes = to_crlf("anything at all, even 12 34\n" + body);
  ModelFileData d = parse_model_file(bytes, "t");
  EXPECT_EQ(d.n, 10);
  EXPECT_EQ(d.m, 4);
  EXPECT_EQ(d.rows[3], "ZDDDDD7DDDDZ");
  EXPECT_EQ(d.materials.names[13], "押出法ポリスチレンフォーム3種");
}

TEST(ModelFileReader, SymbolsMatchTheTableAsItStandsBeforeTheFileIsRead) {
  ModelState st;
  make_wall_10(st);
  std::string text = from_crlf(model_file_bytes(st, "x"));
  // Row 3 of the grid: a cell with 'a', one with '?' and one with 'D'.
  size_t at = text.find("ZDDDDD7DDDDZ");
  text.replace(at, 12, "ZaDD?D7DDDDZ");
  test::TempDir dir;
  test::write_bytes(dir.file("s.qz1"), to_crlf(text));

  ModelState back;
  MainFormState form;
  // The symbol must be changed before opening, since the grid is matched against the table already
  // in the state. With 'a' in row 13, 'a' gives 13, 'D' finds no row and gives 0, and '7' still
  // gives 7. A cell with 0 is shown empty, and the file's own table replaces this one only
  // afterwards.
  back.input.mat_symbol[13] = 'a';  // an earlier file listed 'a' where 'D' belongs
  open_model_file(back, form, dir.file("s.qz1"));
  EXPECT_EQ(back.input.rmodel[1][3], 13);
  EXPECT_EQ(form.StringGrid3.cell(2, 4), "a");
  EXPECT_EQ(back.input.rmodel[4][3], 0) << "no symbol matches '?'";
  EXPECT_EQ(form.StringGrid3.cell(5, 4), "");
  EXPECT_EQ(back.input.rmodel[2][3], 0) << "'D' matched nothing before the file's table was read";
  EXPECT_EQ(form.StringGrid3.cell(3, 4), "");
  EXPECT_EQ(back.input.rmodel[6][3], 7);
  EXPECT_EQ(back.input.mat_symbol[13], 'D') << "the file's table is in place afterwards";
}

TEST(ModelFileReader, FullWidthValuesReadBackInBothForms) {
  // As the writer leaves them (a blank before the full field) and as a value
  // that starts a line or follows a negative one, which needs none.
  std::string text =
      "title\nnx= 3 ny= 1\n----------<xl>----------\n  0.5000 1234.5000-10.0000\n----------<yl>----------\n"
      "1000.0000\n----------<model>---------\nZXXXZ\nZ111Z\nZVVVZ\n-------------------------\n";
  // The Japanese parts are converted separately, so the whole text is Shift-JIS before the
  // material block, already in that encoding, is appended.
  text +=
      utf8_to_sjis("熱橋ピッチ　　＝ 1.000000\n代表断面　　　＝ 1\nモデルのタイプ＝ 1\n----------<物性値>----------\n");
  ModelState st;
  set_materials(st);
  text += material_block_sjis(st);
  ModelFileData d = parse_model_file(to_crlf(text), "t");
  EXPECT_EQ(d.widths, (std::vector<float>{0.5f, 1234.5f, -10.0f}));
  EXPECT_EQ(d.heights, (std::vector<float>{1000.0f}));
}

// ---- malformed files ------------------------------------------------------

std::string good_text() {
  // Returns the text with LF line ends but still in Shift-JIS, so Japanese search strings need
  // utf8_to_sjis before they can match.
  ModelState st;
  make_wall_10(st);
  return from_crlf(model_file_bytes(st, "good.qz1"));
}

// The good file with the first occurrence of `from` replaced by `to`.
std::string replaced(const std::string& from, const std::string& to) {
  // Without a match the result is a sentence that isn't a model file, so a case whose marker no
  // longer fits the good text fails on its message instead of testing something else.
  std::string t = good_text();
  size_t at = t.find(from);
  if (at == std::string::npos) return "marker not found: " + from;
  return t.replace(at, from.size(), to);
}

// The text is owned by the case because most entries are computed from the good file, whereas name
// and message_part point to literals.
struct BadModelCase {
  const char* name;
  std::string text;  // LF text, Shift-JIS where it matters
  const char* message_part;
};

class MalformedModelFile : public ::testing::TestWithParam<BadModelCase> {};

// Opens a good model first, then the bad file: the message names the file and
// the state and window are exactly as the good model left them.
void expect_refused(const std::string& bytes, const char* message_part) {
  test::TempDir dir;
  std::string good = dir.file("good.qz1");
  std::string bad = dir.file("bad.qz1");
  // The good model gives the bad file something to destroy: with an empty state, a reader that
  // released the old model too early would go unnoticed.
  test::write_bytes(good, to_crlf(good_text()));
  test::write_bytes(bad, bytes);
  ModelState st;
  MainFormState form;
  open_model_file(st, form, good);
  std::string before = describe(st, form);
  try {
    open_model_file(st, form, bad);
    // ADD_FAILURE records the failure without leaving the function, so the state is still compared
    // when a bad file has been accepted.
    ADD_FAILURE() << "no error";
  } catch (const UserError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find(bad), std::string::npos) << m;
    EXPECT_NE(m.find(message_part), std::string::npos) << m;
  }
  EXPECT_EQ(describe(st, form), before);
}

TEST_P(MalformedModelFile, GivesAMessageAndChangesNothing) {
  expect_refused(to_crlf(GetParam().text), GetParam().message_part);
}

// Each entry spoils one place, and the expected fragment tells which step has to notice it.
// 99999999999 doesn't fit an int and is reported as an unreadable count, whereas 498 and 510 are
// readable numbers reported as out of range. For the short material block the text is cut before
// the line starting with Q; Q is symbol 26, so row 27 is the one missing. Searching for the line
// feed as well keeps the match at a line start.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedModelFile,
    ::testing::Values(
        BadModelCase{"empty", "", "1行目"}, BadModelCase{"title_without_line_end", "---------<x>-----", "1行目"},
        BadModelCase{"title_only", "---------<x>-----\n", "途中で終わっています"},
        BadModelCase{"counts_zero", replaced("nx= 10 ny= 4", "nx= 0 ny= 4"), "範囲外"},
        BadModelCase{"rows_zero", replaced("nx= 10 ny= 4", "nx= 10 ny= 0"), "範囲外"},
        BadModelCase{"counts_negative", replaced("nx= 10 ny= 4", "nx= -10 ny= 4"), "範囲外"},
        BadModelCase{"counts_beyond_drawing_data", replaced("nx= 10 ny= 4", "nx= 498 ny= 4"), "範囲外"},
        BadModelCase{"counts_beyond_row_buffer", replaced("nx= 10 ny= 4", "nx= 10 ny= 510"), "範囲外"},
        BadModelCase{"counts_beyond_int", replaced("nx= 10 ny= 4", "nx= 99999999999 ny= 4"), "X方向要素数"},
        BadModelCase{"counts_not_numbers", replaced("nx= 10 ny= 4", "nx= ten ny= 4"), "X方向要素数"},
        BadModelCase{"fewer_widths", replaced("  0.0500  0.1000\n", "  0.0500\n"), "X方向寸法の10番目"},
        BadModelCase{"width_not_a_number", replaced("  0.0450", "  0.04x0"), "X方向寸法の"},
        BadModelCase{"height_not_a_number", replaced("  0.0125\n", "  abc\n"), "Y方向寸法の4番目"},
        BadModelCase{"short_grid_row", replaced("ZDDDDD7DDDDZ", "ZDDDDD7DDDZ"), "モデルの4行目"},
        // Token reading takes the lines that follow for the missing rows; the
        // misalignment shows up at the material heading.
        BadModelCase{"missing_grid_rows", replaced("Z9999999999Z\nZVVVVVVVVVVZ\n", ""), "物性値の見出し"},
        BadModelCase{"pitch_not_a_number", replaced(utf8_to_sjis("＝ 0.910000"), utf8_to_sjis("＝ abc")),
                     "熱橋ピッチの値"},
        BadModelCase{"section_not_a_number", replaced(utf8_to_sjis("＝ 3\n"), utf8_to_sjis("＝ x\n")), "代表断面の値"},
        BadModelCase{"type_missing", replaced(utf8_to_sjis("＝ 2\n"), utf8_to_sjis("＝\n")), "モデルのタイプの値"},
        BadModelCase{"material_heading_with_text",
                     replaced(utf8_to_sjis("<物性値>----------\n"), utf8_to_sjis("<物性値>---------- x\n")),
                     "物性値の見出し"},
        BadModelCase{"material_value_missing",
                     replaced(utf8_to_sjis("普通コンクリート   1.60000"), utf8_to_sjis("普通コンクリート")),
                     "物性値データの2行目"},
        BadModelCase{"material_block_short", good_text().substr(0, good_text().rfind("\nQ") + 1),
                     "物性値データの27行目"}),
    [](const ::testing::TestParamInfo<BadModelCase>& i) { return std::string(i.param.name); });

TEST(MalformedModelFile, EveryFileCutAtALineEndIsRefused) {
  std::string text = good_text();
  // The loop depends on this. It stops when the line feed found is the last character, which also
  // leaves the complete file out of the cuts. Without a final line feed, find would return npos,
  // npos + 1 would wrap to 0 and the loop would start again from the beginning without end.
  ASSERT_EQ(text.back(), '\n');
  size_t lines = 0;
  for (size_t at = text.find('\n'); at + 1 < text.size(); at = text.find('\n', at + 1)) {
    std::string cut = text.substr(0, at + 1);
    SCOPED_TRACE("cut after line " + std::to_string(++lines));
    EXPECT_THROW(parse_model_file(to_crlf(cut), "cut"), UserError);
  }
  // Guards against a loop that passes because it hardly ran: the 36 material rows, the grid rows
  // and the headings bring the good file above 50 lines.
  EXPECT_GT(lines, 50u);
  EXPECT_NO_THROW(parse_model_file(to_crlf(text), "whole"));
}

// The material block ends the file, and its last record needs its line end:
// a file cut inside the last value (0.12345 cut to 0.1) would still read, as
// another value. Other writers' line ends and blank lines after the block are
// fine.
struct ModelFileEndCase {
  const char* name;
  std::string (*end)(const std::string& crlf_bytes);  // from the good file's bytes
  bool reads;
};

std::string file_with_last_value() {
  ModelState st;
  make_wall_10(st);
  // Row 35 is the last one written, so its value ends the file. All five decimals are used, which
  // makes a shortened value differ from the full one.
  st.mat_rows[35].value = "0.12345";
  return model_file_bytes(st, "end.qz1");
}

// n must not be larger than the string: the unsigned subtraction would wrap and substr would
// return the whole text.
std::string without_last(const std::string& s, size_t n) {
  return s.substr(0, s.size() - n);
}

class ModelFileEnd : public ::testing::TestWithParam<ModelFileEndCase> {};

TEST_P(ModelFileEnd, ReadsOnlyAFileWhoseLastRecordEndsItsLine) {
  const ModelFileEndCase& c = GetParam();
  const std::string good = file_with_last_value();
  // Pins down the nine bytes that the cuts count from: seven for the value and two for the line
  // end. Removing six leaves "0.1", two leaves the whole value without a line end, and one leaves
  // a lone CR.
  ASSERT_EQ(good.substr(good.size() - 9), "0.12345\r\n");
  const std::string bytes = c.end(good);
  if (c.reads) {
    test::TempDir dir;
    test::write_bytes(dir.file("end.qz1"), bytes);
    ModelState st;
    MainFormState form;
    open_model_file(st, form, dir.file("end.qz1"));
    // The last value and the tenth width are checked together, so an accepted ending is known to
    // have left both the end and the early part of the file intact.
    EXPECT_EQ(st.input.mat_table[35].value, 0.12345f);
    EXPECT_EQ(st.input.xl[10], 0.1f);
    return;
  }
  expect_refused(bytes,
                 "：物性値データの36行目を読み込めません（値の後に行末がなく、ファイルが行の途中で切れています）。");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ModelFileEnd,
    ::testing::Values(
        ModelFileEndCase{"cut_inside_last_value", [](const std::string& b) { return without_last(b, 6); }, false},
        ModelFileEndCase{"cut_right_after_last_value", [](const std::string& b) { return without_last(b, 2); }, false},
        ModelFileEndCase{"cut_between_cr_and_lf", [](const std::string& b) { return without_last(b, 1); }, false},
        ModelFileEndCase{"crlf", [](const std::string& b) { return b; }, true},
        ModelFileEndCase{"lf_only", [](const std::string& b) { return from_crlf(b); }, true},
        ModelFileEndCase{"extra_line_end", [](const std::string& b) { return b + "\r\n"; }, true},
        ModelFileEndCase{"trailing_blank_lines", [](const std::string& b) { return b + "\r\n \r\n\n"; }, true}),
    [](const ::testing::TestParamInfo<ModelFileEndCase>& i) { return std::string(i.param.name); });

TEST(MalformedModelFile, MissingFileOrFolderIsRefused) {
  test::TempDir dir;
  ModelState st;
  MainFormState form;
  // Starts from a new model rather than an opened file, so the snapshot also covers the window as
  // new_model sets it up.
  new_model(st, form);
  std::string before = describe(st, form);
  // The folder gets the same message as the missing file, not the one for devices and FIFOs.
  for (const std::string& path : {dir.file("none.qz1"), dir.path()}) {
    try {
      open_model_file(st, form, path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), "モデルファイル「" + path + "」を開けません。");
    }
  }
  EXPECT_EQ(describe(st, form), before);
}

// A device never ends and a FIFO blocks at opening: both are refused by name
// before they are opened, and the model stays.
TEST(MalformedModelFile, DeviceOrFifoIsRefusedAsNoRegularFile) {
  test::TempDir dir;
  const std::string fifo = dir.file("pipe.qz1");
  // An assertion rather than an expectation, because without the FIFO the second path would be a
  // missing file and would test the wrong refusal.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ModelState st;
  MainFormState form;
  new_model(st, form);
  std::string before = describe(st, form);
  // Both elements have to be std::string, as a braced list in a range-based for needs one common
  // element type. If the check came after opening, the FIFO would hang the test, since it has no
  // writer.
  for (const std::string& path : {std::string("/dev/zero"), fifo}) {
    try {
      open_model_file(st, form, path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const UserError& e) {
      EXPECT_EQ(std::string(e.what()), "モデルファイル「" + path + "」を開けません（通常のファイルではありません）。");
    }
  }
  EXPECT_EQ(describe(st, form), before);
}

}  // namespace
}  // namespace qz1
