// The dialog service's helpers and its scripted form.
#include "ui/dialogs.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QWidget>

#include "ui/scripted_dialogs.h"

namespace qz1::ui {
namespace {

struct FilterCase {
  const char* name;
  const char* filter;
  QStringList expected;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print a parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name;
}

class NameFilters : public ::testing::TestWithParam<FilterCase> {};

// A filter string alternates description and pattern, split at '|', and a pair gives one Qt entry.
// A description that lacks its pattern in brackets gets it appended: "DXF drawings|*.dxf" becomes
// "DXF drawings (*.dxf)". An empty filter gives an empty list.
TEST_P(NameFilters, BecomeQtFilters) {
  EXPECT_EQ(name_filters(GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, NameFilters,
    ::testing::Values(FilterCase{"Model", "QZ1_Model files (*.qz1)|*.qz1", {"QZ1_Model files (*.qz1)"}},
                      FilterCase{"TwoPairs",
                                 "material data files (*.mdf)|*.mdf|all files (*.*)|*.*",
                                 {"material data files (*.mdf)", "all files (*.*)"}},
                      FilterCase{"DescriptionWithoutPattern", "DXF drawings|*.dxf", {"DXF drawings (*.dxf)"}},
                      FilterCase{"Empty", "", {}}),
    [](const auto& row) { return std::string(row.param.name); });

struct ExtensionCase {
  const char* name;
  const char* path;
  const char* ext;
  const char* expected;
};
void PrintTo(const ExtensionCase& c, std::ostream* os) {
  *os << c.name;
}

class DefaultExtension : public ::testing::TestWithParam<ExtensionCase> {};

// The dot that counts is one in the last path component: /tmp/v1.2/wall has none there and becomes
// /tmp/v1.2/wall.out. A name with an extension keeps it even when it differs from the default, and
// an empty default adds nothing, not even a dot.
TEST_P(DefaultExtension, IsAddedOnlyToABareName) {
  EXPECT_EQ(with_default_extension(GetParam().path, GetParam().ext), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, DefaultExtension,
                         ::testing::Values(ExtensionCase{"Bare", "/tmp/wall", "qz1", "/tmp/wall.qz1"},
                                           ExtensionCase{"HasOne", "/tmp/wall.txt", "qz1", "/tmp/wall.txt"},
                                           ExtensionCase{"SameOne", "/tmp/wall.qz1", "qz1", "/tmp/wall.qz1"},
                                           ExtensionCase{"DotInFolder", "/tmp/v1.2/wall", "out", "/tmp/v1.2/wall.out"},
                                           ExtensionCase{"NoDefault", "/tmp/wall", "", "/tmp/wall"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryRequest) {
  ScriptedDialogService d;
  QWidget parent;
  parent.setObjectName("Form_test");
  d.answer_open("/tmp/a.qz1");
  d.answer_save("/tmp/b");
  d.answer_colour(0xAABBCC);
  // The cancellation waits behind the colour answer queued above, so the first colour request gets
  // 0xAABBCC and the second gets nullopt.
  d.cancel_next(ScriptedDialogService::Kind::Colour);

  EXPECT_EQ(d.open_file(&parent, {"f|*.f", "", false}), std::optional<std::string>("/tmp/a.qz1"));
  EXPECT_EQ(d.save_file(&parent, {"f|*.f", "mdf", true}), std::optional<std::string>("/tmp/b.mdf"));
  EXPECT_EQ(d.choose_colour(&parent, 0x010203), std::optional<uint32_t>(0xAABBCC));
  EXPECT_EQ(d.choose_colour(&parent, 0x010203), std::nullopt);
  d.message(&parent, "見出し");

  // A cancelled dialog is recorded as a request too, while message() goes to its own list: two
  // file and two colour calls make four.
  ASSERT_EQ(d.requests().size(), 4u);
  EXPECT_EQ(d.requests()[1].file.default_ext, "mdf");
  EXPECT_EQ(d.requests()[2].colour, 0x010203u);
  EXPECT_EQ(d.requests()[0].window, "Form_test");
  ASSERT_EQ(d.messages().size(), 1u);
  EXPECT_EQ(d.messages()[0].text, "見出し");
  EXPECT_EQ(d.messages()[0].window, "Form_test");
  EXPECT_TRUE(d.script_faults().empty());
  EXPECT_EQ(d.unused_answers(), 0u);
}

TEST(ScriptedDialogs, ADialogOutOfStepIsCancelledAndReported) {
  ScriptedDialogService d;
  d.answer_save("/tmp/x");
  // The waiting save answer matches neither request and is not consumed by them, so both calls
  // return nullopt, two faults are noted and one answer is left.
  EXPECT_EQ(d.open_file(nullptr, {}), std::nullopt);
  EXPECT_EQ(d.choose_colour(nullptr, 0), std::nullopt);
  EXPECT_EQ(d.script_faults().size(), 2u);
  EXPECT_EQ(d.unused_answers(), 1u) << "the save answer is still waiting";
}

TEST(ScriptedDialogs, PrintAnswerPrintsToAPdfFile) {
  ScriptedDialogService d;
  d.answer_print_to_pdf("/tmp/page.pdf");
  d.cancel_next(ScriptedDialogService::Kind::Print);
  QPrinter printer;
  // The answer works by changing the caller's own printer, which is why the format and file name
  // are read back from it.
  EXPECT_TRUE(d.print_dialog(nullptr, printer));
  EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(printer.outputFileName(), "/tmp/page.pdf");
  EXPECT_FALSE(d.print_dialog(nullptr, printer));
}

}  // namespace
}  // namespace qz1::ui
