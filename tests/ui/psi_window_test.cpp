// The ψ and condensation window: opened from the main window's menu and the
// results window, it shows ψ for every length convention of the calculation,
// refuses bad humidity and resistance texts without touching the shown check,
// gives the verdict of a check at its own indoor resistance, marks the
// coldest surface point on the model, and forgets a check when the results it
// belongs to are replaced.
#include "ui/psi_window.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <cmath>

#include "indicators/condensation.h"
#include "indicators/psi.h"
#include "render/model_figure.h"
#include "text/format.h"
#include "ui/main_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

std::string text_of(const QLabel* l) {
  return l->text().toStdString();
}

std::string f4(double v) {
  return format_pattern(v, "#0.0000");
}

const std::string kNotChecked = "判定： 未判定（「結露判定」を押してください）";

class PsiWindowTest : public UiTest {
 protected:
  PsiWindow& open_from_menu() {
    trigger(main_window().result_psi);
    EXPECT_NE(psi_window(), nullptr);
    return *psi_window();
  }

  // Types the humidity and the resistance and presses 結露判定.
  void run_check(const std::string& rh, const std::string& rsi) {
    PsiWindow& p = *psi_window();
    ASSERT_TRUE(type(p.rh_edit, rh));
    ASSERT_TRUE(type(p.rsi_combo->lineEdit(), rsi));
    click(p.check_button);
  }

  // Everything the condensation part of the window shows.
  std::vector<std::string> shown_check() const {
    const PsiWindow& p = *psi_window();
    std::vector<std::string> v;
    for (const QLabel* l :
         {p.dew_label, p.mould_label, p.f_min_label, p.model_point_label, p.check_point_label, p.verdict_label})
      v.push_back(l->isVisibleTo(&p) ? text_of(l) : "(hidden)");
    return v;
  }
};

// ---- opening ---------------------------------------------------------------------

TEST_F(PsiWindowTest, MenuItemFollowsTheResultsCommandsAndOpensAToolWindowOfTheMainWindow) {
  TForm_QZ1& w = main_window();
  EXPECT_FALSE(w.result_psi->isEnabled());
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_TRUE(w.result_disp->isEnabled());
  EXPECT_TRUE(w.result_psi->isEnabled());
  // The item comes right after 結果の保存 in the file menu.
  const QList<QAction*> items = w.menuBar()->actions().at(0)->menu()->actions();
  const qsizetype at = items.indexOf(w.result_save);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, items.size());
  EXPECT_EQ(items[at + 1], w.result_psi);
  EXPECT_EQ(w.result_psi->text().toStdString(), "ψ・結露判定");

  PsiWindow& p = open_from_menu();
  EXPECT_TRUE(p.isVisible());
  EXPECT_EQ(p.windowTitle().toStdString(), "ψ・結露判定");
  EXPECT_EQ(p.parentWidget(), &w);
  EXPECT_TRUE(p.isWindow());
  EXPECT_EQ(p.windowType(), Qt::Tool);
  // It is not one of the nine windows of the set.
  EXPECT_EQ(ctx->creation_log.size(), 9u);
  EXPECT_EQ(messages(), std::vector<std::string>{});

  // The plain wall has no junction: ψ is zero in every convention.
  ASSERT_EQ(p.psi_table->rowCount(), kLengthConventionCount);
  for (int k = 0; k < kLengthConventionCount; ++k) EXPECT_EQ(p.psi_table->item(k, 3)->text(), "0.0000");
  EXPECT_EQ(text_of(p.verdict_label), kNotChecked);
  EXPECT_EQ(p.rh_edit->text(), "60");
  EXPECT_EQ(p.rsi_combo->currentText(), "0.25");
  EXPECT_EQ(p.rsi_combo->count(), 2);
  EXPECT_EQ(p.rsi_combo->itemText(1), "0.13");
}

TEST_F(PsiWindowTest, ResultsWindowButtonSitsBesidePrintAndOpensTheWindow) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  TForm_output& out = *Form_output;
  ASSERT_TRUE(out.isVisible());
  EXPECT_EQ(out.Button1->geometry(), QRect(708, 523, 73, 33));
  EXPECT_EQ(out.Button2->text().toStdString(), "ψ・結露判定");
  EXPECT_EQ(out.Button2->size(), out.Button1->size());
  EXPECT_EQ(out.Button2->y(), out.Button1->y());
  EXPECT_LT(out.Button2->geometry().right(), out.Button1->x());
  // Both keep their places to the window's bottom right corner when it grows.
  const int gap = out.Button1->x() - out.Button2->x();
  out.resize(900, 640);
  EXPECT_EQ(out.Button1->geometry(), QRect(900 - 76, 640 - 39, 73, 33));
  EXPECT_EQ(out.Button2->y(), out.Button1->y());
  EXPECT_EQ(out.Button1->x() - out.Button2->x(), gap);

  click(out.Button2);
  ASSERT_NE(psi_window(), nullptr);
  EXPECT_TRUE(psi_window()->isVisible());
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(PsiWindowTest, RefusesToOpenBeforeAnyCalculation) {
  Form_output->show();
  click(Form_output->Button2);
  EXPECT_EQ(messages(), std::vector<std::string>{kCheckNoResultsMessage});
  EXPECT_EQ(dialogs.messages().at(0).window, "Form_output");
  EXPECT_EQ(psi_window(), nullptr);
}

TEST_F(PsiWindowTest, RefusesToOpenAfterANewModel) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  click(main_window().SB_new);
  EXPECT_FALSE(main_window().result_psi->isEnabled());
  // The results window still shows its button.
  Form_output->show();
  click(Form_output->Button2);
  EXPECT_EQ(messages(), std::vector<std::string>{kCheckNoResultsMessage});
  EXPECT_EQ(psi_window(), nullptr);
}

// ---- the ψ table -----------------------------------------------------------------

class PsiTable : public PsiWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PsiTable, ShowsEveryConventionAsComputedWithNothingCut) {
  ASSERT_NO_FATAL_FAILURE(calculate_example(GetParam()));
  PsiWindow& p = open_from_menu();
  const PsiResult want = compute_psi(st());
  ASSERT_TRUE(want.available) << want.reason;

  EXPECT_EQ(text_of(p.l2d_label), "二次元熱流の結合係数 L2D = " + f4(want.l2d) + " W/(m·K)");
  EXPECT_EQ(text_of(p.temperature_label), "温度条件 室内 θi = 20.0℃  室外 θe = 0.0℃");
  ASSERT_EQ(p.psi_table->rowCount(), kLengthConventionCount);
  ASSERT_EQ(p.psi_table->columnCount(), kPsiColumns);
  for (int k = 0; k < kLengthConventionCount; ++k) {
    SCOPED_TRACE(k);
    const PsiConvention& c = want.conventions[static_cast<size_t>(k)];
    EXPECT_EQ(p.psi_table->item(k, 0)->text().toStdString(), convention_words_ja(c.convention));
    std::string elements;
    for (const PsiElement& e : c.elements)
      elements += (elements.empty() ? "" : "; ") + e.name_ja + " U=" + f4(e.u) + " × l=" + f4(e.length) + " m";
    EXPECT_EQ(p.psi_table->item(k, 1)->text().toStdString(), elements);
    EXPECT_EQ(p.psi_table->item(k, 2)->text().toStdString(), f4(c.sum_ul));
    EXPECT_EQ(p.psi_table->item(k, 3)->text().toStdString(), f4(c.psi));
  }
  // No cell is editable, and every column is as wide as its longest text.
  const QFontMetrics fm(p.psi_table->font());
  for (int col = 0; col < 4; ++col) {
    for (int k = 0; k < kLengthConventionCount; ++k) {
      QTableWidgetItem* item = p.psi_table->item(k, col);
      EXPECT_GE(p.psi_table->columnWidth(col), fm.horizontalAdvance(item->text())) << item->text().toStdString();
    }
  }
  EXPECT_EQ(p.psi_table->textElideMode(), Qt::ElideNone);
  EXPECT_EQ(p.psi_table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

INSTANTIATE_TEST_SUITE_P(Examples, PsiTable, ::testing::Values("plain_wall.qz1", "t_junction.qz1", "corner.qz1"),
                         [](const auto& row) {
                           std::string n = row.param;
                           return n.substr(0, n.find('.'));
                         });

// ---- the check -------------------------------------------------------------------

struct VerdictCase {
  const char* name;
  const char* rsi;
  Verdict verdict;
};
void PrintTo(const VerdictCase& c, std::ostream* os) {
  *os << c.name;
}

class PsiVerdict : public PsiWindowTest, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(PsiVerdict, TJunctionAtSixtyPercent) {
  const VerdictCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", c.rsi));
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(p.has_check());

  // The window's figures are those of a check made the same way.
  const SurfaceCheck check = run_surface_check(st(), std::stod(c.rsi));
  const CondensationResult want = evaluate_condensation(st(), 60.0, check);
  ASSERT_TRUE(check.point.found);
  EXPECT_EQ(want.verdict, c.verdict);
  EXPECT_EQ(p.condensation().verdict, c.verdict);
  EXPECT_DOUBLE_EQ(p.condensation().check.point.temperature, check.point.temperature);

  auto sign = [](double v) {
    const std::string d = format_pattern(std::fabs(v), "#0.0");
    return (v < 0 && d != "0.0" ? "\u2212" : "+") + d;
  };
  EXPECT_EQ(text_of(p.verdict_label), std::string("判定： ") + verdict_words_ja(c.verdict) + "（露点との差 " +
                                          sign(want.margin_dew) + " K、カビ限界との差 " + sign(want.margin_mould) +
                                          " K）");
  EXPECT_EQ(text_of(p.check_point_label), "最低表面温度（Rsi = " + std::string(c.rsi) +
                                              "） θsi,min = " + format_pattern(check.point.temperature, "#0.00") +
                                              " ℃  fRsi = " + format_pattern(check.point.f_rsi, "#0.000"));
  EXPECT_EQ(text_of(p.dew_label).rfind("露点温度 θdp = " + format_pattern(want.dew_point, "#0.0") + " ℃", 0), 0u);
  EXPECT_EQ(text_of(p.mould_label),
            "カビ発生限界温度（表面相対湿度80%） = " + format_pattern(want.mould_threshold, "#0.0") + " ℃");
  EXPECT_EQ(text_of(p.f_min_label), "必要温度差係数 fRsi,min = " + format_pattern(want.f_rsi_min, "#0.000"));
  EXPECT_EQ(text_of(p.model_point_label),
            "最低表面温度（モデルの表面熱抵抗） θsi,min = " + format_pattern(want.model_point.temperature, "#0.00") +
                " ℃  fRsi = " + format_pattern(want.model_point.f_rsi, "#0.000"));
  // The check works on a copy: the calculation shown stays as it was.
  EXPECT_TRUE(st().solution.converged);
  EXPECT_EQ(text_of(p.l2d_label), "二次元熱流の結合係数 L2D = " + f4(compute_psi(st()).l2d) + " W/(m·K)");
}

INSTANTIATE_TEST_SUITE_P(Resistances, PsiVerdict,
                         ::testing::Values(VerdictCase{"Rsi025Condensation", "0.25", Verdict::condensation},
                                           VerdictCase{"Rsi013MouldRisk", "0.13", Verdict::mould_risk}),
                         [](const auto& row) { return std::string(row.param.name); });

struct RefusedCase {
  const char* name;
  const char* rh;
  const char* rsi;
  const char* message_part;  // the message, or the part that names the text
  const char* focus;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class PsiRefused : public PsiWindowTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PsiRefused, NamesTheFieldAndKeepsTheShownCheck) {
  const RefusedCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));
  ASSERT_EQ(messages(), std::vector<std::string>{});
  const std::vector<std::string> before = shown_check();
  const double t_before = p.condensation().check.point.temperature;
  ASSERT_EQ(p.condensation().verdict, Verdict::condensation);

  ASSERT_NO_FATAL_FAILURE(run_check(c.rh, c.rsi));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(c.message_part), std::string::npos) << messages()[0];
  EXPECT_EQ(dialogs.messages()[0].window, "Form_psi");
  // The field named gets the focus with its text selected, ready to retype.
  QLineEdit* field = std::string(c.focus) == "rh" ? p.rh_edit : p.rsi_combo->lineEdit();
  const QWidget* focused = std::string(c.focus) == "rh" ? static_cast<QWidget*>(p.rh_edit) : p.rsi_combo;
  EXPECT_EQ(p.focusWidget(), focused);
  EXPECT_EQ(field->selectedText(), field->text());
  EXPECT_EQ(shown_check(), before);
  EXPECT_TRUE(p.has_check());
  EXPECT_EQ(p.condensation().check.rsi, 0.25);
  EXPECT_EQ(p.condensation().rh, 60.0);
  EXPECT_DOUBLE_EQ(p.condensation().check.point.temperature, t_before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PsiRefused,
                         ::testing::Values(RefusedCase{"HumidityNoNumber", "abc", "0.13", "'abc'", "rh"},
                                           RefusedCase{"HumidityEmpty", "", "0.13", "''", "rh"},
                                           RefusedCase{"HumidityZero", "0", "0.13", kRelativeHumidityMessage, "rh"},
                                           RefusedCase{"HumidityAbove100", "101", "0.13", kRelativeHumidityMessage,
                                                       "rh"},
                                           RefusedCase{"ResistanceNoNumber", "70", "0,13", "'0,13'", "rsi"},
                                           RefusedCase{"ResistanceZero", "70", "0", kCheckRsiMessage, "rsi"},
                                           RefusedCase{"ResistanceNegative", "70", "-1", kCheckRsiMessage, "rsi"},
                                           RefusedCase{"ResistanceTooLarge", "70", "11", kCheckRsiMessage, "rsi"}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- the figure ------------------------------------------------------------------

TEST_F(PsiWindowTest, FigureMarksTheColdestPointWhereTheModelPutsIt) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  p.figure->resize(400, 340);

  auto expected_at = [&](const SurfacePoint& pt) {
    const QFontMetrics fm(p.figure->font());
    const Box box{10, 10, p.figure->width() - 20, p.figure->height() - 20 - (fm.height() + 10)};
    const FigurePlacement pl = figurePlacement(st(), box);
    return QPoint(rounded(static_cast<float>(pl.x0 + pl.s * pt.x)),
                  rounded(static_cast<float>(pl.y0 + pl.s * (pl.H - pt.y))));
  };
  auto check_mark = [&](const SurfacePoint& pt, const char* what) {
    SCOPED_TRACE(what);
    QPoint at;
    ASSERT_TRUE(p.figure->marker_position(at));
    EXPECT_EQ(at, expected_at(pt));
    const QImage img = p.figure->grab().toImage();
    // The cross runs through the point in the marker colour.
    EXPECT_EQ(img.pixelColor(at.x() + 8, at.y()).rgb() & 0xFFFFFF, 0xE00000u);
    // The temperature label lies inside the figure and off the mark.
    const QRect label = p.figure->label_box();
    EXPECT_FALSE(label.isEmpty());
    EXPECT_TRUE(p.figure->rect().contains(label));
    EXPECT_FALSE(label.adjusted(-6, -6, 6, 6).contains(at));
  };

  // Before a check: the model's own coldest point.
  const SurfacePoint own = coldest_surface_point(st());
  ASSERT_TRUE(own.found);
  ASSERT_NO_FATAL_FAILURE(check_mark(own, "model"));
  // The point is on the indoor surface of the T: the slab's foot is 0 m high,
  // the wall's indoor face lies below the top by the wall's thickness.
  EXPECT_GT(own.y, 0.0);
  EXPECT_LT(own.y, modelExtent(st(), false));

  // After a check: the check's point.
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));
  ASSERT_TRUE(p.condensation().check.point.found);
  ASSERT_NO_FATAL_FAILURE(check_mark(p.condensation().check.point, "check"));
}

// ---- results that change ---------------------------------------------------------

TEST_F(PsiWindowTest, NewCalculationForgetsTheCheck) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));
  ASSERT_NE(text_of(p.verdict_label), kNotChecked);

  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FALSE(p.has_check());
  EXPECT_EQ(text_of(p.verdict_label), kNotChecked);
  EXPECT_FALSE(p.check_point_label->isVisibleTo(&p));
  // The humidity of the last check stays in use for the figures shown.
  EXPECT_EQ(p.rh_edit->text(), "60");
}

TEST_F(PsiWindowTest, NewModelLeavesNoResultsToShow) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));

  click(main_window().SB_new);
  EXPECT_FALSE(p.has_check());
  EXPECT_EQ(text_of(p.l2d_label), kCheckNoResultsMessage);
  EXPECT_EQ(p.psi_table->rowCount(), 0);
  EXPECT_FALSE(p.check_button->isEnabled());
  QPoint at;
  EXPECT_FALSE(p.figure->marker_position(at));
}

TEST_F(PsiWindowTest, OpeningAnotherModelForgetsTheCheck) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));
  ASSERT_NO_FATAL_FAILURE(calculate_example("corner.qz1"));
  EXPECT_FALSE(p.has_check());
  EXPECT_EQ(text_of(p.verdict_label), kNotChecked);
  EXPECT_EQ(text_of(p.l2d_label), "二次元熱流の結合係数 L2D = " + f4(compute_psi(st()).l2d) + " W/(m·K)");
}

// Temperatures set after the calculation are not the ones it was solved
// with: the window says so instead of mixing the two, and the check made at
// the old temperatures is dropped.
TEST_F(PsiWindowTest, TemperaturesChangedAfterTheCalculationAreNotMixedIn) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));

  ASSERT_TRUE(type(Form_set_tem->Edit1, "22"));
  ASSERT_TRUE(type(Form_set_tem->Edit2, "-5"));
  click(Form_set_tem->Button1);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FALSE(p.has_check());
  EXPECT_EQ(text_of(p.l2d_label), "温度条件が計算の後で変更されています。熱橋係数の計算をやり直してください。");
  EXPECT_EQ(p.psi_table->rowCount(), 0);
  EXPECT_FALSE(p.check_button->isEnabled());

  // A new calculation at the new temperatures shows them again.
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(p.check_button->isEnabled());
  EXPECT_EQ(text_of(p.temperature_label), "温度条件 室内 θi = 22.0℃  室外 θe = -5.0℃");
  EXPECT_EQ(p.psi_table->rowCount(), kLengthConventionCount);
}

// Recomputing the average transmittance (here with another representative
// section) or checking the model again gives sections and U-values that the
// heat balance was not calculated with: no ψ and no check until the next
// calculation.
TEST_F(PsiWindowTest, ModelOrConditionsChangedAfterTheCalculationAreNotMixedIn) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  PsiWindow& p = open_from_menu();
  ASSERT_NO_FATAL_FAILURE(run_check("60", "0.25"));

  ASSERT_TRUE(type(main_window().Edit4, "2"));
  click(main_window().SB_cal_AU);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FALSE(p.has_check());
  EXPECT_EQ(text_of(p.l2d_label),
            "モデルまたは計算条件が計算の後で変更されています。熱橋係数の計算をやり直してください。");
  EXPECT_EQ(p.psi_table->rowCount(), 0);
  EXPECT_FALSE(p.check_button->isEnabled());

  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(p.check_button->isEnabled());
  EXPECT_EQ(p.psi_table->rowCount(), kLengthConventionCount);
}

}  // namespace
}  // namespace qz1::ui::test
