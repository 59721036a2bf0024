// The material window: read-only rules, edits written back, refused names,
// material files read and saved, and the colour swatches.
#include "ui/material_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "materials/material_file.h"
#include "materials/material_table.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "ui/colour_swatch.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

using Kind = ScriptedDialogService::Kind;

// Gives the tests the material window and a drawing painted with one of its materials; the
// parameterized suites below derive from it. Edits pass from the fields to the text rows in
// `st().mat_rows`, while colours live in `st().input.mat_table`, so tests look in both places.
class MaterialWindow : public UiTest {
 protected:
  TForm_mat& mat() { return *Form_mat; }
  // Ends the edit of a name field the way the user does: Return.
  void finish_name(int row) { QTest::keyClick(mat().name_fields[static_cast<size_t>(row)], Qt::Key_Return); }
  // Opens the plain-wall drawing and paints its mortar region with the
  // material of `row` in the drawing window, leaving the picked paint colour
  // as it was. Returns the pixel at the middle of that region.
  Pixel paint_mortar_of_drawing(int row) {
    Form_cal2d->open_drawing(std::string(QZ1_EXAMPLES_DIR) + "/plain_wall.dxf");
    // The click below paints with the current paint colour, so that colour is replaced for the
    // moment and put back afterwards. Tests that call this helper check the paint colour
    // themselves and would otherwise see the helper's value.
    const uint32_t picked = st().paint_color;
    st().paint_color = st().input.mat_table[static_cast<size_t>(row)].colour;
    // The drawing divides into 1 by 4 cells, so 1, 4 names the last one. Its centre pixel is clear
    // of the lines between regions.
    const Pixel mortar = cell_centre_pixel(Form_cal2d->drawing(), Form_cal2d->draw_scale(), 1, 4);
    // A real mouse click paints the region through the window's own handling, so the region is
    // linked to the material as it would be for a user.
    QTest::mouseClick(Form_cal2d->Image1, Qt::LeftButton, {}, QPoint(mortar.x, mortar.y));
    st().paint_color = picked;
    return mortar;
  }
};

TEST_F(MaterialWindow, StartsWithTheDefaultFileAndDefaultColours) {
  // A separate state filled with the test materials serves as the reference, so the window is
  // compared with the expected table and not with its own data.
  ModelState expected;
  qz1::test::set_test_materials(expected);
  for (int i = 0; i < kSymbolCount; ++i) {
    SCOPED_TRACE(i);
    const size_t k = static_cast<size_t>(i);
    EXPECT_EQ(mat().symbol_labels[k]->text().toStdString(), expected.mat_rows[k].symbol);
    EXPECT_EQ(mat().name_fields[k]->text().toStdString(), expected.mat_rows[k].name);
    EXPECT_EQ(mat().value_fields[k]->text().toStdString(), expected.mat_rows[k].value);
    EXPECT_EQ(mat().swatches[k]->colour(), default_colour(i));
  }
  EXPECT_EQ(mat().windowTitle(), "Material Table");
}

struct RowRuleCase {
  const char* name;
  int row;
  bool name_read_only;
  bool value_read_only;
  uint32_t value_background;  // 0: the default background
};
void PrintTo(const RowRuleCase& c, std::ostream* os) {
  *os << c.name;
}

class MaterialRowRules : public MaterialWindow, public ::testing::WithParamInterface<RowRuleCase> {};

// Typing is tried on every field, and both the return value and the stored row are checked: a
// read-only field must refuse the text and also leave the data alone.
TEST_P(MaterialRowRules, FieldsTakeInputByTheRowClass) {
  const RowRuleCase& c = GetParam();
  const size_t k = static_cast<size_t>(c.row);
  // Copied before typing, because an accepted edit overwrites the row at once.
  const std::string old_name = st().mat_rows[k].name;
  const std::string old_value = st().mat_rows[k].value;

  EXPECT_EQ(type(mat().name_fields[k], "typed"), !c.name_read_only);
  EXPECT_EQ(st().mat_rows[k].name, c.name_read_only ? old_name : "typed");
  EXPECT_EQ(type(mat().value_fields[k], "0.5"), !c.value_read_only);
  EXPECT_EQ(st().mat_rows[k].value, c.value_read_only ? old_value : "0.5");

  const QColor base = mat().value_fields[k]->palette().color(QPalette::Base);
  if (c.value_background) {
    // QColor::rgb() carries the alpha value in its top byte, so 0xFFF7FFEF has to be masked to
    // 0xF7FFEF before it can match the table.
    EXPECT_EQ(base.rgb() & 0xFFFFFFu, c.value_background);
  } else {
    EXPECT_EQ(base, mat().palette().color(QPalette::Base));
  }
}

// The cases take the first and last row of each class, 1 and 26, 27 and 30, 31 and 34, plus the
// single rows 0 and 35, so a class limit that moves by one row is caught.
INSTANTIATE_TEST_SUITE_P(Rows, MaterialRowRules,
                         ::testing::Values(RowRuleCase{"Unused0", 0, true, true, 0},
                                           RowRuleCase{"Solid1", 1, false, false, 0xF7FFEF},
                                           RowRuleCase{"SolidQ", 26, false, false, 0xF7FFEF},
                                           RowRuleCase{"AirLayerR", 27, true, true, 0xFFEFFF},
                                           RowRuleCase{"AirLayerU", 30, true, true, 0xFFEFFF},
                                           RowRuleCase{"SurfaceV", 31, true, false, 0xFFEFFF},
                                           RowRuleCase{"SurfaceY", 34, true, false, 0xFFEFFF},
                                           RowRuleCase{"EdgeZ", 35, true, false, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MaterialWindow, EditedValueIsWhatTheModelCheckUses) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  // The field accepts text that is no number; the refusal comes only when the model check reads
  // the table.
  ASSERT_TRUE(type(mat().value_fields[1], "1.6x"));
  click(main_window().BitBtn2);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("'1.6x'"), std::string::npos) << messages()[0];

  ASSERT_TRUE(type(mat().value_fields[1], "0.8"));
  click(main_window().BitBtn2);
  // Messages add up, so a count that is still 1 means the second check passed without a new one.
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_FLOAT_EQ(st().input.mat_table[1].value, 0.8f);
}

struct NameCase {
  const char* name;
  const char* text;
  bool refused;
};
void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.name;
}

class MaterialNames : public MaterialWindow, public ::testing::WithParamInterface<NameCase> {};

// The name is judged when the edit ends and not while it is typed, so even a bad name must first
// be accepted by the field. A refused name brings the old one back in both the field and the row,
// and the focus returns for another try.
TEST_P(MaterialNames, NamesTheFileCannotHoldAreRefused) {
  const NameCase& c = GetParam();
  const std::string before = st().mat_rows[2].name;
  ASSERT_TRUE(type(mat().name_fields[2], c.text));
  finish_name(2);
  if (c.refused) {
    // The expected text comes from the same function that judges names, so the test does not
    // repeat the wording.
    EXPECT_EQ(messages(), std::vector<std::string>{material_name_problem(c.text)});
    EXPECT_EQ(mat().name_fields[2]->text().toStdString(), before);
    EXPECT_EQ(st().mat_rows[2].name, before);
    EXPECT_EQ(mat().focusWidget(), mat().name_fields[2]);
  } else {
    EXPECT_EQ(messages(), std::vector<std::string>{});
    EXPECT_EQ(st().mat_rows[2].name, c.text);
  }
}

// 100 characters is one too many and 99 is the longest name that fits. NameCase keeps only the
// c_str() pointers, so these strings must live as long as the tests and cannot be temporaries.
const std::string kLongName(100, 'A');
const std::string kLongestName(99, 'A');

// An ordinary blank is refused but the ideographic blank U+3000 is allowed, so a check for every
// kind of white space would be too strict.
INSTANTIATE_TEST_SUITE_P(Names, MaterialNames,
                         ::testing::Values(NameCase{"Empty", "", true}, NameCase{"WithBlank", "glass wool", true},
                                           NameCase{"TooLong", kLongName.c_str(), true},
                                           NameCase{"NotInShiftJis", "한국", true},
                                           NameCase{"Japanese", "断熱材", false},
                                           NameCase{"IdeographicBlank", "断熱\u3000材", false},
                                           NameCase{"LongestThatFits", kLongestName.c_str(), false}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(MaterialWindow, ReadsAMaterialFile) {
  ModelState other;
  qz1::test::set_test_materials(other);
  other.mat_rows[1].name = "読込材";
  other.mat_rows[1].value = "2.5";
  // Row 33 has a read-only name but an editable value, so the file must be able to change values
  // outside the solid materials too.
  other.mat_rows[33].value = "0.05";
  const std::string path = dir.file("other.mdf");
  write_material_file(other, path);

  // The answer has to be queued before the command, because the dialog is asked while the command
  // runs.
  dialogs.answer_open(path);
  trigger(mat().N1);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(dialogs.requests().back().file.filter, "material data files (*.mdf)|*.mdf|all files (*.*)|*.*");
  EXPECT_EQ(dialogs.requests().back().window, "Form_mat");
  EXPECT_EQ(mat().name_fields[1]->text().toStdString(), "読込材");
  EXPECT_EQ(mat().value_fields[1]->text().toStdString(), "2.5");
  EXPECT_EQ(mat().value_fields[33]->text().toStdString(), "0.05");
  EXPECT_EQ(st().mat_rows[1].value, "2.5");
  // Colours are not part of the file.
  EXPECT_EQ(mat().swatches[1]->colour(), default_colour(1));
}

TEST_F(MaterialWindow, CancelledOrBadFileLeavesTheTable) {
  const std::string bad = dir.file("bad.mdf");
  // The file holds one row instead of a whole table. It must be refused as a whole, so row 1 may
  // not end up with the name "onlyone".
  qz1::test::write_bytes(bad, "1 onlyone 1.0\r\n");
  const std::string name = st().mat_rows[1].name;

  dialogs.cancel_next(Kind::OpenFile);
  trigger(mat().N1);
  EXPECT_EQ(messages(), std::vector<std::string>{});

  dialogs.answer_open(bad);
  trigger(mat().N1);
  ASSERT_EQ(messages().size(), 1u);
  // The message has to name the file so that the user knows which one was refused.
  EXPECT_NE(messages()[0].find("bad.mdf"), std::string::npos) << messages()[0];
  EXPECT_EQ(mat().name_fields[1]->text().toStdString(), name);
  EXPECT_EQ(st().mat_rows[1].name, name);
}

TEST_F(MaterialWindow, SavesTheTableAsTyped) {
  ASSERT_TRUE(type(mat().name_fields[3], "保存材"));
  // Return ends the edit, so the name passes the name check before the table is saved.
  finish_name(3);
  ASSERT_TRUE(type(mat().value_fields[3], "0.123"));
  // Given without an extension; the file is read back as saved.mdf, which proves that the default
  // extension was added.
  dialogs.answer_save(dir.file("saved"));
  trigger(mat().N3);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const auto& save = dialogs.requests().back();
  EXPECT_EQ(save.file.filter, "material data files (*.mdf)|*.mdf");
  EXPECT_EQ(save.file.default_ext, "mdf");
  EXPECT_TRUE(save.file.confirm_overwrite);

  // A fresh state receives the file, so the values compared below can come only from what was
  // written.
  ModelState back;
  read_material_file(back, dir.file("saved.mdf"));
  EXPECT_EQ(back.mat_rows[3].name, "保存材");
  EXPECT_EQ(back.mat_rows[3].value, "0.123");
  // A row nobody touched must come back unchanged next to the edited one.
  EXPECT_EQ(back.mat_rows[4].name, st().mat_rows[4].name);
}

TEST_F(MaterialWindow, SaveNamesAValueTheFileWritesAsZero) {
  // The file keeps five decimals, so 0.000004 is written as 0.00000. The user is told which symbol
  // is affected, the typed value and the written one.
  ASSERT_TRUE(type(mat().value_fields[3], "0.000004"));
  const std::string path = dir.file("tiny.mdf");
  dialogs.answer_save(path);
  trigger(mat().N3);
  ASSERT_EQ(messages(), std::vector<std::string>{
                            values_lost_as_zero_message(path, {"記号3の物性値 0.000004（ファイルでは 0.00000）"})});
  EXPECT_EQ(dialogs.messages().back().window, "Form_mat");
  // Saved all the same: the value reads back as 0.
  ModelState back;
  read_material_file(back, path);
  EXPECT_EQ(back.mat_rows[3].value, "0.0");
  EXPECT_EQ(back.mat_rows[4].value, st().mat_rows[4].value);
}

// Unlike a value that is too small, text that is no number cannot be written in any form, so the
// save is refused and leaves no file.
TEST_F(MaterialWindow, ValueThatIsNoNumberStopsTheSave) {
  ASSERT_TRUE(type(mat().value_fields[5], "n/a"));
  const std::string path = dir.file("saved.mdf");
  dialogs.answer_save(path);
  trigger(mat().N3);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("'n/a'"), std::string::npos) << messages()[0];
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

TEST_F(MaterialWindow, LeftClickPicksThePaintColour) {
  // The paint colour starts at 0, so the value after the click can only be the picked one.
  EXPECT_EQ(st().paint_color, 0u);
  QTest::mouseClick(mat().swatches[5], Qt::LeftButton);
  EXPECT_EQ(st().paint_color, default_colour(5));
  // Picking a colour must not change the material's own colour.
  EXPECT_EQ(st().input.mat_table[5].colour, default_colour(5));
  EXPECT_TRUE(dialogs.requests().empty()) << "a left click asks nothing";
}

TEST_F(MaterialWindow, RightClickChangesTheColourButNotThePaintColour) {
  // Row 3 is the material whose colour changes later; a region painted with it shows whether the
  // drawing follows.
  const Pixel mortar = paint_mortar_of_drawing(3);
  // A different row is picked for painting, so that a right click which also changed the paint
  // colour would show up.
  QTest::mouseClick(mat().swatches[5], Qt::LeftButton);
  dialogs.answer_colour(0x123456);
  QTest::mouseClick(mat().swatches[3], Qt::RightButton);
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].colour, default_colour(3)) << "the dialog starts at the current colour";
  EXPECT_EQ(st().input.mat_table[3].colour, 0x123456u);
  EXPECT_EQ(mat().swatches[3]->colour(), 0x123456u);
  EXPECT_EQ(st().paint_color, default_colour(5));
  // The region was painted before the change, so the picture has to be redrawn with the new colour
  // and not just used for later clicks.
  EXPECT_EQ(picture_pixel(Form_cal2d->image1(), mortar.x, mortar.y), 0x123456u) << "the drawing takes the new colour";
}

TEST_F(MaterialWindow, CancelledColourDialogChangesNothing) {
  const Pixel mortar = paint_mortar_of_drawing(3);
  dialogs.cancel_next(Kind::Colour);
  QTest::mouseClick(mat().swatches[3], Qt::RightButton);
  EXPECT_EQ(st().input.mat_table[3].colour, default_colour(3));
  EXPECT_EQ(mat().swatches[3]->colour(), default_colour(3));
  // Still the start value, which also depends on paint_mortar_of_drawing putting the paint colour
  // back.
  EXPECT_EQ(st().paint_color, 0u);
  EXPECT_EQ(picture_pixel(Form_cal2d->image1(), mortar.x, mortar.y), default_colour(3));
}

// Starts the program with a default material file that cannot be found.
class MissingMaterialFile : public UiTest {
 protected:
  void SetUp() override {
    // The windows must not exist until the candidate list has been replaced, because the material
    // file is looked up when they are created. Therefore the base set-up runs without them and
    // create_windows follows by hand.
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->material_candidates = {dir.file("absent/material.mdf")};
    create_windows();
  }
};

TEST_F(MissingMaterialFile, IsReportedAndTheTableStaysEmpty) {
  EXPECT_EQ(messages(), std::vector<std::string>{kDefaultMaterialMessage});
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k) {
    EXPECT_TRUE(Form_mat->name_fields[k]->text().isEmpty());
    EXPECT_TRUE(Form_mat->value_fields[k]->text().isEmpty());
    // Colours do not come from the file, so every swatch has its default even when the table is
    // empty.
    EXPECT_EQ(Form_mat->swatches[k]->colour(), default_colour(static_cast<int>(k)));
  }
  // The program runs on: the user can read a material file.
  const std::string path = dir.file("material.mdf");
  dialogs.answer_open(path);
  trigger(Form_mat->N1);
  // Still the one message from the start-up, so reading the file added none.
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_FALSE(Form_mat->name_fields[1]->text().isEmpty());
}

}  // namespace
}  // namespace qz1::ui::test
