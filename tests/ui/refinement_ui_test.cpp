// Mesh refinement from the desktop program: the settings window takes the
// factor, the automatic mode and its tolerance and refuses bad texts without
// storing anything; the thermal-bridge calculation runs with the factor or,
// in the automatic mode, as a refinement study whose steps the progress
// window names; the results window states the accuracy criteria of the
// calculation below the drawing.
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <cmath>

#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

const char* const kStepLinePrefix = "メッシュ細分割 r = ";

class RefinementUi : public UiTest {
 protected:
  TForm_set_tem& set() { return *Form_set_tem; }

  // Types the refinement fields, sets the box and presses 更新.
  void apply(const char* factor, bool automatic, const char* tolerance_percent) {
    ASSERT_TRUE(type(set().Edit4, factor));
    set().CheckBox1->setChecked(automatic);
    ASSERT_TRUE(type(set().Edit5, tolerance_percent));
    click(set().Button1);
  }

  // The lines of the progress log that open a refinement step.
  std::vector<std::string> step_lines() const {
    std::vector<std::string> v;
    for (const QString& line : Form_cg->Memo1->toPlainText().split('\n'))
      if (line.startsWith(kStepLinePrefix)) v.push_back(line.toStdString());
    return v;
  }

  std::string status() const { return Form_output->calculation_status(); }
};

// ---- the settings ------------------------------------------------------------

TEST_F(RefinementUi, SettingsShowTheDefaultsInTheirGroupBelowTheOtherFields) {
  EXPECT_EQ(set().GroupBox1->title().toStdString(), "メッシュの細分割");
  EXPECT_EQ(set().Label4->text().toStdString(), "細分割係数 r");
  EXPECT_EQ(set().Label5->text().toStdString(), "許容値 [%]");
  EXPECT_EQ(set().Edit4->text(), "1");
  EXPECT_FALSE(set().CheckBox1->isChecked());
  EXPECT_EQ(set().Edit5->text(), "1");
  EXPECT_EQ(set().CheckBox1->toolTip().toStdString(), "自動細分割（熱流の変化が許容値未満になるまで r = 1, 2, 4, …）");

  // The fields above keep their places; the group starts below the last of
  // them and lies inside the window.
  EXPECT_EQ(set().Edit1->geometry(), QRect(150, 48, 51, 20));
  EXPECT_EQ(set().Edit3->geometry(), QRect(150, 168, 51, 20));
  EXPECT_EQ(set().Button1->geometry(), QRect(137, 3, 71, 26));
  const QRect group = set().GroupBox1->geometry();
  EXPECT_GT(group.top(), set().Edit3->geometry().bottom());
  EXPECT_TRUE(set().rect().contains(group))
      << group.x() << "," << group.y() << " " << group.width() << "x" << group.height();

  // Nothing in the group is cut off or runs into its neighbour below.
  std::vector<QWidget*> rows = {set().Label4, set().CheckBox1, set().Label6, set().Label5};
  for (QWidget* w :
       std::vector<QWidget*>{set().Label4, set().Edit4, set().CheckBox1, set().Label6, set().Label5, set().Edit5})
    EXPECT_TRUE(set().GroupBox1->contentsRect().contains(w->geometry())) << w->objectName().toStdString();
  for (size_t k = 0; k + 1 < rows.size(); ++k)
    EXPECT_LT(rows[k]->geometry().bottom(), rows[k + 1]->geometry().top()) << rows[k]->objectName().toStdString();
  EXPECT_GE(set().Label6->height(), set().Label6->heightForWidth(set().Label6->width()));
  const QFontMetrics fm(set().font());
  for (QLabel* l : std::vector<QLabel*>{set().Label4, set().Label5})
    EXPECT_LT(l->geometry().left() + fm.horizontalAdvance(l->text()), set().Edit4->x()) << l->text().toStdString();
}

TEST_F(RefinementUi, SettingsStoreFactorModeAndTolerance) {
  ASSERT_NO_FATAL_FAILURE(apply(" 3 ", true, "0.5"));
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(st().refine, 3);
  EXPECT_TRUE(ctx->refine_auto);
  EXPECT_DOUBLE_EQ(ctx->refine_tolerance, 0.005);

  ASSERT_NO_FATAL_FAILURE(apply("1", false, "1"));
  EXPECT_EQ(st().refine, 1);
  EXPECT_FALSE(ctx->refine_auto);
  EXPECT_DOUBLE_EQ(ctx->refine_tolerance, 0.01);
}

struct RefusedCase {
  const char* name;
  const char* factor;
  const char* tolerance;
  const char* message;
  const char* focus;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefinementRefused : public RefinementUi, public ::testing::WithParamInterface<RefusedCase> {};

// A refused text leaves every setting of the window as it was, the new
// temperature typed beside it included.
TEST_P(RefinementRefused, NamesTheFieldFocusesItAndStoresNothing) {
  const RefusedCase& c = GetParam();
  ASSERT_TRUE(type(set().Edit1, "25"));
  ASSERT_NO_FATAL_FAILURE(apply(c.factor, true, c.tolerance));
  EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  ASSERT_NE(set().focusWidget(), nullptr);
  EXPECT_EQ(set().focusWidget()->objectName().toStdString(), c.focus);
  EXPECT_EQ(st().refine, 1);
  EXPECT_FALSE(ctx->refine_auto);
  EXPECT_DOUBLE_EQ(ctx->refine_tolerance, 0.01);
  EXPECT_FLOAT_EQ(st().input.t_in, 20.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RefinementRefused,
    ::testing::Values(RefusedCase{"FactorZero", "0", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"FactorNegative", "-2", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"FactorFraction", "1.5", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"FactorEmpty", "", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"FactorWord", "two", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"FactorBeyondInt", "99999999999", "1", kRefineFactorMessage, "Edit4"},
                      RefusedCase{"ToleranceZero", "2", "0", kRefineToleranceMessage, "Edit5"},
                      RefusedCase{"ToleranceNegative", "2", "-1", kRefineToleranceMessage, "Edit5"},
                      RefusedCase{"ToleranceHundred", "2", "100", kRefineToleranceMessage, "Edit5"},
                      RefusedCase{"ToleranceWord", "2", "nan", kRefineToleranceMessage, "Edit5"},
                      RefusedCase{"ToleranceOverflow", "2", "1e400", kRefineToleranceMessage, "Edit5"},
                      // The factor is checked first when both are bad.
                      RefusedCase{"BothBad", "0", "0", kRefineFactorMessage, "Edit4"}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- the calculation ---------------------------------------------------------

// The defaults, applied or not, give the calculation of before: the same mesh
// and coefficient, the progress window as always and only the balance in the
// status.
TEST_F(RefinementUi, DefaultsCalculateAsBeforeAndShowOnlyTheBalance) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  const int cnx = st().mesh.cnx, cny = st().mesh.cny, nnode = st().mesh.nnode;
  const float k = st().indicators.k_eff;
  const std::string first_status = status();
  EXPECT_EQ(st().refine, 1);
  EXPECT_FALSE(ctx->has_study);
  EXPECT_EQ(first_status.find('\n'), std::string::npos) << first_status;
  EXPECT_EQ(first_status.rfind("熱収支の誤差 ", 0), 0u) << first_status;
  EXPECT_NE(first_status.find("（基準 1e-4：適合）"), std::string::npos) << first_status;
  EXPECT_EQ(first_status.find("細分割"), std::string::npos) << first_status;
  EXPECT_EQ(step_lines(), std::vector<std::string>{});
  EXPECT_EQ(Form_cg->Label1->text().toStdString(), "収束状況");

  ASSERT_NO_FATAL_FAILURE(apply("1", false, "1"));
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(st().mesh.cnx, cnx);
  EXPECT_EQ(st().mesh.cny, cny);
  EXPECT_EQ(st().mesh.nnode, nnode);
  EXPECT_EQ(st().indicators.k_eff, k);
  EXPECT_EQ(status(), first_status);
  EXPECT_EQ(step_lines(), std::vector<std::string>{});
}

TEST_F(RefinementUi, FactorTwoDoublesTheColumnsAndIsNamedInTheStatus) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  const int cnx = st().mesh.cnx, cny = st().mesh.cny;
  ASSERT_GT(cnx, 0);

  ASSERT_NO_FATAL_FAILURE(apply("2", false, "1"));
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(st().solution.converged);
  EXPECT_EQ(st().mesh.cnx, 2 * cnx);
  EXPECT_EQ(st().mesh.cny, 2 * cny);
  EXPECT_FALSE(ctx->has_study);
  const std::string s = status();
  EXPECT_EQ(s.substr(s.find('\n') + 1), "細分割 r = 2") << s;
  EXPECT_EQ(step_lines(), std::vector<std::string>{});
}

// A factor the mesh cannot take is refused by the calculation with its
// message; no status is left for results that were not made.
TEST_F(RefinementUi, FactorTooLargeForTheMeshIsReportedAndLeavesNoStatus) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  ASSERT_FALSE(status().empty());
  ASSERT_NO_FATAL_FAILURE(apply("2000000000", false, "1"));
  ASSERT_EQ(messages(), std::vector<std::string>{});
  click(main_window().BitBtn5);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("細分割係数"), std::string::npos) << messages()[0];
  EXPECT_EQ(status(), "");
  EXPECT_TRUE(Form_output->StatusLabel->text().isEmpty());
}

TEST_F(RefinementUi, AutomaticModeRunsAStudyNamingEveryStepAndStatesTheCriteria) {
  ASSERT_NO_FATAL_FAILURE(apply("1", true, "1"));
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  ASSERT_TRUE(ctx->has_study);
  const RefinementStudy& study = ctx->last_study;
  ASSERT_GE(study.steps.size(), 2u);
  EXPECT_TRUE(study.reached_tolerance) << study.stop_reason;
  const RefinementStep& last = study.steps.back();
  EXPECT_LT(last.change, 0.01);
  // The state holds the last step's results.
  EXPECT_EQ(st().refine, last.refine);
  EXPECT_EQ(st().mesh.cnx, last.cnx);
  EXPECT_EQ(st().mesh.nnode, last.nnode);

  // One log line per step, in the order r = 1, 2, 4, …
  std::vector<std::string> want;
  for (const RefinementStep& s : study.steps) want.push_back(kStepLinePrefix + std::to_string(s.refine) + " の計算");
  EXPECT_EQ(step_lines(), want);
  for (size_t k = 0; k < study.steps.size(); ++k) EXPECT_EQ(study.steps[k].refine, 1 << k);
  // The label and the bar are back as outside the study.
  EXPECT_EQ(Form_cg->Label1->text().toStdString(), "収束状況");
  EXPECT_EQ(Form_cg->ProgressBar1->geometry(), QRect(64, 20, 317, 16));

  const std::string s = status();
  EXPECT_NE(s.find("（基準 1e-4：適合）"), std::string::npos) << s;
  const std::string second = s.substr(s.find('\n') + 1);
  EXPECT_EQ(second.rfind("細分割 r = " + std::to_string(last.refine) + "、熱流の変化 ", 0), 0u) << s;
  EXPECT_NE(second.find(" %（基準 1 %：適合）"), std::string::npos) << s;
  EXPECT_EQ(second.find("外挿熱流 ") != std::string::npos, study.extrapolated) << s;
}

// Switching the automatic mode off again calculates with the factor of the
// settings, not with the study's last factor that st.refine held.
TEST_F(RefinementUi, ModeOffAfterAStudyCalculatesWithTheSetFactorAgain) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  const int cnx = st().mesh.cnx, nnode = st().mesh.nnode;
  const float k = st().indicators.k_eff;
  ASSERT_NO_FATAL_FAILURE(apply("1", true, "1"));
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  ASSERT_TRUE(ctx->has_study);
  ASSERT_GT(st().refine, 1);

  ASSERT_NO_FATAL_FAILURE(apply("1", false, "1"));
  click(main_window().BitBtn5);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_FALSE(ctx->has_study);
  EXPECT_EQ(st().refine, 1);
  EXPECT_EQ(st().mesh.cnx, cnx);
  EXPECT_EQ(st().mesh.nnode, nnode);
  EXPECT_EQ(st().indicators.k_eff, k);
  EXPECT_EQ(status().find("細分割"), std::string::npos) << status();
}

// ---- the windows -------------------------------------------------------------

TEST_F(RefinementUi, ProgressLabelMakesRoomForTheStepAndComesBack) {
  TForm_cg& cg = *Form_cg;
  cg.show();
  for (int r : {1, 16, 64}) {
    SCOPED_TRACE(r);
    cg.show_refinement_step(r);
    EXPECT_EQ(cg.Label1->text(), QString("細分割 r = %1").arg(r));
    EXPECT_LT(cg.Label1->x() + cg.Label1->fontMetrics().horizontalAdvance(cg.Label1->text()), cg.ProgressBar1->x());
    EXPECT_EQ(cg.ProgressBar1->geometry().right(), QRect(64, 20, 317, 16).right());
    EXPECT_GT(cg.ProgressBar1->width(), 200);
  }
  cg.end_refinement_steps();
  EXPECT_EQ(cg.Label1->text().toStdString(), "収束状況");
  EXPECT_EQ(cg.ProgressBar1->geometry(), QRect(64, 20, 317, 16));
}

// At the smallest window size the status stays in its row left of the
// buttons, every line cut to the room it has, the whole text in the tip.
TEST_F(RefinementUi, StatusFitsBesideTheButtonsAtTheSmallestWindow) {
  ASSERT_NO_FATAL_FAILURE(apply("1", true, "1"));
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  TForm_output& out = *Form_output;
  out.resize(200, 200);  // grows back to the smallest size
  const QRect label = out.StatusLabel->geometry();
  EXPECT_GE(label.left(), 0);
  EXPECT_LT(label.right(), out.Button2->x());
  // The right half of the page drawing holds text down to the bottom edge.
  EXPECT_LT(label.right(), out.width() / 2);
  EXPECT_EQ(label.top(), out.Button2->y());
  EXPECT_LE(label.bottom(), out.height());

  const QStringList shown = out.StatusLabel->text().split('\n');
  const QStringList whole = QString::fromStdString(status()).split('\n');
  ASSERT_EQ(shown.size(), 2);
  ASSERT_EQ(whole.size(), 2);
  const QFontMetrics fm(out.StatusLabel->font());
  EXPECT_LE(2 * fm.height(), label.height());
  for (int k = 0; k < 2; ++k) {
    EXPECT_LE(fm.horizontalAdvance(shown[k]), label.width()) << shown[k].toStdString();
    // The start of each line stays readable.
    EXPECT_TRUE(whole[k].startsWith(shown[k].left(8))) << shown[k].toStdString();
  }
  EXPECT_EQ(out.StatusLabel->toolTip().toStdString(), status());

  // A wide window shows the lines whole.
  out.resize(1600, 700);
  EXPECT_EQ(out.StatusLabel->text().toStdString(), status());
}

// ---- the status text ---------------------------------------------------------

TEST(CalculationStatusText, StatesBothCriteriaAndTheirVerdicts) {
  ModelState st;
  st.indicators.balance64[4][0] = 100.0;
  st.indicators.balance64[4][1] = -100.02;  // 2e-4 of the gain: above the criterion
  RefinementStudy study;
  study.steps = {RefinementStep{}, RefinementStep{}};
  study.steps[1].refine = 2;
  study.steps[1].change = 0.035;
  study.reached_tolerance = false;
  const std::string s = calculation_status_text(st, &study, 0.02);
  EXPECT_EQ(s.substr(0, s.find('\n')), "熱収支の誤差 2.0e-04（基準 1e-4：不適合）、解法: ICCG");
  EXPECT_EQ(s.substr(s.find('\n') + 1), "細分割 r = 2、熱流の変化 3.5 %（基準 2 %：不適合）");

  study.extrapolated = true;
  study.extrapolated_flow = 12.3456;
  EXPECT_NE(calculation_status_text(st, &study, 0.02).find("、外挿熱流 12.346 W/m"), std::string::npos);

  // A study that could not go past r = 1 has no change to judge.
  study.steps.resize(1);
  study.extrapolated = false;
  const std::string one = calculation_status_text(st, &study, 0.01);
  EXPECT_EQ(one.substr(one.find('\n') + 1), "細分割 r = 1、熱流の変化 未確認（基準 1 %）");

  // No flow: the balance error cannot be formed.
  ModelState none;
  EXPECT_EQ(calculation_status_text(none, nullptr, 0.01), "熱収支の誤差 算定不可（熱流が0）、解法: ICCG");
}

}  // namespace
}  // namespace qz1::ui::test
