// A material file is checked whole before the material window adopts it: a
// row that carries another symbol than its own, or a value beyond its row's
// physical range, refuses the file with the row named, and the table stays
// as it was, so the model check goes on accepting the symbols it accepted.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "materials/material_file.h"
#include "support/files.h"
#include "text/sjis.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// What the material window shows, row by row.
struct WindowRows {
  std::vector<std::string> symbols, names, values;
  bool operator==(const WindowRows&) const = default;
};

WindowRows read_rows() {
  WindowRows r;
  for (size_t k = 0; k < static_cast<size_t>(kSymbolCount); ++k) {
    r.symbols.push_back(Form_mat->symbol_labels[k]->text().toStdString());
    r.names.push_back(Form_mat->name_fields[k]->text().toStdString());
    r.values.push_back(Form_mat->value_fields[k]->text().toStdString());
  }
  return r;
}

// The test material file with line k (0-based) replaced by `line` (UTF-8).
std::string file_with_line(const std::string& path, int k, const std::string& line) {
  write_test_material_file(path);
  std::string bytes = qz1::test::read_bytes(path);
  size_t b = 0;
  for (int i = 0; i < k; ++i) b = bytes.find("\r\n", b) + 2;
  bytes = bytes.substr(0, b) + utf8_to_sjis(line) + bytes.substr(bytes.find("\r\n", b));
  qz1::test::write_bytes(path, bytes);
  return path;
}

struct BadFileCase {
  const char* name;
  int line;
  const char* text;
  const char* reason;  // what the message says about the line
};
void PrintTo(const BadFileCase& c, std::ostream* os) {
  *os << c.name;
}

class BadMaterialFile : public UiTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadMaterialFile, IsRefusedWithTheRowNamedAndChangesNothing) {
  const BadFileCase& c = GetParam();
  const std::string path = file_with_line(dir.file("bad.mdf"), c.line, c.text);
  const WindowRows before = read_rows();
  const std::array<char, kSymbolCount> symbols = st().input.mat_symbol;

  dialogs.answer_open(path);
  trigger(Form_mat->N1);

  EXPECT_EQ(messages(),
            std::vector<std::string>{"物性値ファイル「" + path + "」：物性値データの" + std::to_string(c.line + 1) +
                                     "行目を読み込めません（" + c.reason + "）。"});
  EXPECT_EQ(read_rows(), before);
  EXPECT_EQ(st().input.mat_symbol, symbols);

  // The '1' cells of the plain wall are still material 1.
  dialogs.clear_messages();
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  EXPECT_EQ(st().input.model[1][1], 1);
}

INSTANTIATE_TEST_SUITE_P(
    MaterialWindow, BadMaterialFile,
    ::testing::Values(
        BadFileCase{"LowerCaseSymbolOnRow1", 1, "a material1 1.60000",
                    "記号が「a」になっています。この行の記号は「1」です。記号は0～9，A～Zの順に並べてください"},
        BadFileCase{"TwoRowsSwapped", 11, "A material11 0.04000",
                    "記号が「A」になっています。この行の記号は「B」です。記号は0～9，A～Zの順に並べてください"},
        BadFileCase{"ConductivityAbove1e4", 1, "1 鉄筋 99999.00000",
                    "記号1（鉄筋）の熱伝導率「99999.00000」が上限の10000 W/(mK)を超えています"},
        BadFileCase{"AirLayerResistanceAbove100", 28, "S 空気層 1000.00000",
                    "記号S（空気層）の熱抵抗「1000.00000」が上限の100 ㎡K/Wを超えています"}),
    [](const auto& row) { return std::string(row.param.name); });

class MaterialFileSymbols : public UiTest {};

// The same file with its symbols in place is read: the refusal is about the
// symbol, not about the file.
TEST_F(MaterialFileSymbols, AFileWithEveryRowInPlaceIsRead) {
  const std::string path = file_with_line(dir.file("good.mdf"), 1, "1 鉄筋コンクリート 2.30000");
  dialogs.answer_open(path);
  trigger(Form_mat->N1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(Form_mat->name_fields[1]->text().toStdString(), "鉄筋コンクリート");
  EXPECT_EQ(Form_mat->value_fields[1]->text().toStdString(), "2.3");
  ASSERT_NO_FATAL_FAILURE(check_plain_wall());
  EXPECT_FLOAT_EQ(st().input.mat_table[1].value, 2.3f);
}

}  // namespace
}  // namespace qz1::ui::test
