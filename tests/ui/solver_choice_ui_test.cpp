// The solver choice from the desktop program: the settings window offers the
// automatic choice, the ICCG and hypre's BoomerAMG and stores the choice with
// its other fields on 更新; the calculation runs with it, the progress window
// follows either solver and the results window names the solver that ran.
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/main_window.h"
#include "ui/progress_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

const char* const kHypreLogLine = "解法：BoomerAMG-CG（hypre、64ビット）";

// The figures a calculation leaves that the solver could change.
struct Results {
  int cnx = 0, cny = 0, nnode = 0;
  float k_eff = 0, ua_1m = 0, beta_l = 0, beta = 0;
  std::vector<float> tem;
  std::vector<float> balance;
};

Results results_of(const ModelState& st) {
  Results r;
  r.cnx = st.mesh.cnx;
  r.cny = st.mesh.cny;
  r.nnode = st.mesh.nnode;
  r.k_eff = st.indicators.k_eff;
  r.ua_1m = st.checked.ua_1m;
  r.beta_l = st.indicators.beta_l;
  r.beta = st.indicators.beta;
  r.tem = st.solution.tem.vec();
  for (const auto& row : st.indicators.balance) r.balance.insert(r.balance.end(), std::begin(row), std::end(row));
  return r;
}

double relative(double a, double b) {
  return std::abs(a - b) / std::max(std::abs(b), 1e-30);
}

class SolverChoiceUi : public UiTest {
 protected:
  TForm_set_tem& set() { return *Form_set_tem; }

  // Picks a choice in the window and presses 更新.
  void choose(QRadioButton* button) {
    click(button);
    click(set().Button1);
    ASSERT_EQ(messages(), std::vector<std::string>{});
  }

  // Calculates again with the model as it stands (BitBtn5).
  void recalculate() {
    click(main_window().BitBtn5);
    ASSERT_EQ(messages(), std::vector<std::string>{});
    ASSERT_TRUE(st().solution.converged);
  }

  std::string status() const { return Form_output->calculation_status(); }
  std::string log() const { return Form_cg->Memo1->toPlainText().toStdString(); }
  int log_count(const std::string& line) const {
    int n = 0;
    for (const QString& l : Form_cg->Memo1->toPlainText().split('\n'))
      if (l.toStdString() == line) ++n;
    return n;
  }
};

// ---- the settings ------------------------------------------------------------

TEST_F(SolverChoiceUi, GroupOffersTheThreeChoicesWithAutomaticChecked) {
  EXPECT_EQ(st().solver, SolverChoice::Auto);
  EXPECT_EQ(set().GroupBox2->title().toStdString(), "連立方程式の解法");
  EXPECT_EQ(set().RadioButton1->text().toStdString(), "自動");
  EXPECT_EQ(set().RadioButton2->text().toStdString(), "ICCG（32ビット）");
  EXPECT_EQ(set().RadioButton3->text().toStdString(), "BoomerAMG（hypre、64ビット）");
  EXPECT_TRUE(set().RadioButton1->isChecked());
  EXPECT_FALSE(set().RadioButton2->isChecked());
  EXPECT_FALSE(set().RadioButton3->isChecked());
  EXPECT_EQ(set().solver_choice(), SolverChoice::Auto);
  EXPECT_EQ(set().RadioButton1->toolTip().toStdString(), kSolverAutoTip);
  EXPECT_EQ(set().GroupBox2->toolTip().toStdString(), kSolverAutoTip);
  // The note under 自動 names the crossover the calculation uses.
  EXPECT_NE(set().Label7->text().toStdString().find(std::to_string(kAutoCrossoverNodes)), std::string::npos)
      << set().Label7->text().toStdString();
}

// The group lies below the refinement group inside the window, its rows in
// order without overlap, none of them cut off.
TEST_F(SolverChoiceUi, GroupFitsBelowTheRefinementGroup) {
  const QRect refinement = set().GroupBox1->geometry();
  const QRect group = set().GroupBox2->geometry();
  EXPECT_GT(group.top(), refinement.bottom());
  EXPECT_EQ(group.left(), refinement.left());
  EXPECT_EQ(group.width(), refinement.width());
  EXPECT_TRUE(set().rect().contains(group)) << group.x() << "," << group.y() << " " << group.width() << "x"
                                            << group.height() << " in " << set().width() << "x" << set().height();
  // The refinement group keeps its place.
  EXPECT_EQ(refinement, QRect(8, 200, set().width() - 16, 156));

  const std::vector<QWidget*> rows = {set().RadioButton1, set().Label7, set().RadioButton2, set().RadioButton3};
  for (QWidget* w : rows) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(set().GroupBox2->contentsRect().contains(w->geometry()));
    // The whole text has room: the buttons at their size hint, the note at
    // the height its wrapped lines need.
    if (auto* b = qobject_cast<QRadioButton*>(w)) {
      EXPECT_GE(b->width(), b->sizeHint().width());
      EXPECT_GE(b->height(), b->sizeHint().height());
    }
  }
  for (size_t k = 0; k + 1 < rows.size(); ++k)
    EXPECT_LT(rows[k]->geometry().bottom(), rows[k + 1]->geometry().top()) << rows[k]->objectName().toStdString();
  EXPECT_GE(set().Label7->height(), set().Label7->heightForWidth(set().Label7->width()));
}

struct ChoiceCase {
  const char* name;
  int button;  // 1, 2, 3
  SolverChoice choice;
};
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class SolverChoiceStored : public SolverChoiceUi, public ::testing::WithParamInterface<ChoiceCase> {
 protected:
  QRadioButton* button(int k) { return k == 1 ? set().RadioButton1 : k == 2 ? set().RadioButton2 : set().RadioButton3; }
};

// A choice takes effect on 更新 and not before; the other choice of the
// window's start goes back to the state on the next 更新.
TEST_P(SolverChoiceStored, OnUpdateOnly) {
  const ChoiceCase& c = GetParam();
  // Start from a choice that differs from the case's.
  const int other = c.button == 3 ? 2 : 3;
  ASSERT_NO_FATAL_FAILURE(choose(button(other)));
  const SolverChoice before = st().solver;
  ASSERT_NE(before, c.choice);

  click(button(c.button));
  EXPECT_TRUE(button(c.button)->isChecked());
  EXPECT_FALSE(button(other)->isChecked());
  EXPECT_EQ(set().solver_choice(), c.choice);
  EXPECT_EQ(st().solver, before);  // not yet applied

  click(set().Button1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(st().solver, c.choice);
}

INSTANTIATE_TEST_SUITE_P(Choices, SolverChoiceStored,
                         ::testing::Values(ChoiceCase{"Auto", 1, SolverChoice::Auto},
                                           ChoiceCase{"Iccg", 2, SolverChoice::Iccg},
                                           ChoiceCase{"Hypre", 3, SolverChoice::Hypre}),
                         [](const auto& row) { return std::string(row.param.name); });

// A refused field stores nothing, the solver choice included.
TEST_F(SolverChoiceUi, RefusedFieldLeavesTheChoiceAsItWas) {
  click(set().RadioButton3);
  for (auto [field, text] : {std::pair{set().Edit4, "0"}, std::pair{set().Edit5, "100"}, std::pair{set().Edit1, "x"}}) {
    SCOPED_TRACE(field->objectName().toStdString());
    ASSERT_TRUE(type(set().Edit4, "1"));
    ASSERT_TRUE(type(set().Edit5, "1"));
    ASSERT_TRUE(type(set().Edit1, "20"));
    ASSERT_TRUE(type(field, text));
    dialogs.clear_messages();
    click(set().Button1);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(st().solver, SolverChoice::Auto);
  }
}

// The window shows the state's choice when it is created.
class SolverChoiceAtStart : public UiTest, public ::testing::WithParamInterface<SolverChoice> {
 protected:
  void SetUp() override {
    create_windows_in_setup_ = false;
    UiTest::SetUp();
    ctx->st.solver = GetParam();
    create_windows();
  }
};

TEST_P(SolverChoiceAtStart, IsShownChecked) {
  EXPECT_EQ(Form_set_tem->solver_choice(), GetParam());
  const int checked = Form_set_tem->RadioButton1->isChecked() + Form_set_tem->RadioButton2->isChecked() +
                      Form_set_tem->RadioButton3->isChecked();
  EXPECT_EQ(checked, 1);
  // 更新 keeps it.
  click(Form_set_tem->Button1);
  EXPECT_EQ(st().solver, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Choices, SolverChoiceAtStart,
                         ::testing::Values(SolverChoice::Auto, SolverChoice::Iccg, SolverChoice::Hypre),
                         [](const auto& row) { return std::string(solver_choice_name(row.param)); });

// ---- the calculation ---------------------------------------------------------

// A small example on the automatic choice uses the ICCG and gives the very
// figures of the ICCG chosen outright, to the last bit.
TEST_F(SolverChoiceUi, AutomaticOnASmallModelIsTheIccgToTheLastBit) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  ASSERT_LT(st().mesh.nnode, kAutoCrossoverNodes);
  EXPECT_EQ(st().solver, SolverChoice::Auto);
  EXPECT_EQ(st().solution.solver_used, SolverKind::Iccg);
  EXPECT_EQ(log_count(kHypreLogLine), 0) << log();
  const Results automatic = results_of(st());
  const std::string automatic_status = status();
  EXPECT_NE(automatic_status.find("、解法: ICCG"), std::string::npos) << automatic_status;

  ASSERT_NO_FATAL_FAILURE(choose(set().RadioButton2));
  ASSERT_NO_FATAL_FAILURE(recalculate());
  EXPECT_EQ(st().solution.solver_used, SolverKind::Iccg);
  const Results iccg = results_of(st());
  EXPECT_EQ(iccg.nnode, automatic.nnode);
  EXPECT_EQ(iccg.k_eff, automatic.k_eff);
  EXPECT_EQ(iccg.ua_1m, automatic.ua_1m);
  EXPECT_EQ(iccg.beta_l, automatic.beta_l);
  EXPECT_EQ(iccg.beta, automatic.beta);
  EXPECT_EQ(iccg.balance, automatic.balance);
  EXPECT_TRUE(iccg.tem == automatic.tem);
  EXPECT_EQ(status(), automatic_status);
  EXPECT_EQ(log_count(kHypreLogLine), 0);
}

struct ModelCase {
  const char* name;
  const char* example;  // nullptr: the plain wall typed in
};
void PrintTo(const ModelCase& c, std::ostream* os) {
  *os << c.name;
}

class SolverChoiceHypre : public SolverChoiceUi, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void calculate_model() {
    if (GetParam().example)
      ASSERT_NO_FATAL_FAILURE(calculate_example(GetParam().example));
    else
      ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
    ASSERT_TRUE(st().solution.converged);
  }
};

// hypre chosen outright: the progress bar moves, the log names the solver,
// the status says which one ran, and the figures are the ICCG's to 1e-4.
TEST_P(SolverChoiceHypre, MovesTheProgressAndMatchesTheIccg) {
  ASSERT_NO_FATAL_FAILURE(choose(set().RadioButton2));
  ASSERT_NO_FATAL_FAILURE(calculate_model());
  ASSERT_EQ(st().solution.solver_used, SolverKind::Iccg);
  const Results iccg = results_of(st());

  ASSERT_NO_FATAL_FAILURE(choose(set().RadioButton3));
  std::vector<int> positions;
  QObject::connect(Form_cg->ProgressBar1, &QProgressBar::valueChanged, [&positions](int v) { positions.push_back(v); });
  Form_cg->ProgressBar1->setValue(0);
  positions.clear();
  ASSERT_NO_FATAL_FAILURE(recalculate());
  EXPECT_EQ(st().solution.solver_used, SolverKind::Hypre);
  EXPECT_EQ(log_count(kHypreLogLine), 1) << log();

  // The bar went forward from 0 through the iterations and never back.
  ASSERT_GE(positions.size(), 2u) << ::testing::PrintToString(positions);
  EXPECT_GT(positions.back(), 0);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end())) << ::testing::PrintToString(positions);

  const Results hypre = results_of(st());
  ASSERT_EQ(hypre.nnode, iccg.nnode);
  EXPECT_LT(relative(hypre.k_eff, iccg.k_eff), 1e-4) << hypre.k_eff << " " << iccg.k_eff;
  EXPECT_LT(relative(hypre.ua_1m, iccg.ua_1m), 1e-4) << hypre.ua_1m << " " << iccg.ua_1m;
  const double dt = std::abs(st().input.t_in - st().input.t_out);
  double worst = 0;
  for (int n = 0; n < hypre.nnode; ++n) worst = std::max(worst, std::abs(double(hypre.tem[n]) - iccg.tem[n]) / dt);
  EXPECT_LT(worst, 1e-4);

  const std::string s = status();
  EXPECT_NE(s.find("、解法: BoomerAMG（hypre）"), std::string::npos) << s;
  EXPECT_EQ(s.find("ICCG"), std::string::npos) << s;
}

INSTANTIATE_TEST_SUITE_P(Models, SolverChoiceHypre,
                         ::testing::Values(ModelCase{"PlainWall", nullptr}, ModelCase{"TJunction", "t_junction.qz1"}),
                         [](const auto& row) { return std::string(row.param.name); });

// The automatic choice takes hypre for a refined mesh however small, and the
// status names it beside the factor.
TEST_F(SolverChoiceUi, AutomaticOnARefinedMeshUsesHypre) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  ASSERT_EQ(st().solution.solver_used, SolverKind::Iccg);
  ASSERT_TRUE(type(set().Edit4, "2"));
  click(set().Button1);
  ASSERT_NO_FATAL_FAILURE(recalculate());
  ASSERT_LT(st().mesh.nnode, kAutoCrossoverNodes);
  EXPECT_EQ(st().solution.solver_used, SolverKind::Hypre);
  const std::string s = status();
  const std::string first = s.substr(0, s.find('\n'));
  EXPECT_NE(first.find("、解法: BoomerAMG（hypre）"), std::string::npos) << s;
  EXPECT_EQ(s.substr(s.find('\n') + 1), "細分割 r = 2") << s;
}

// At the window's first size the first line, solver included, is shown whole
// in the left half; the refinement line below keeps its place.
TEST_F(SolverChoiceUi, StatusNamesTheSolverInTheLeftHalf) {
  ASSERT_NO_FATAL_FAILURE(choose(set().RadioButton3));
  ASSERT_TRUE(type(set().Edit4, "2"));
  click(set().Button1);
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  ASSERT_EQ(st().solution.solver_used, SolverKind::Hypre);
  TForm_output& out = *Form_output;
  out.resize(784, 562);
  const QStringList shown = out.StatusLabel->text().split('\n');
  const QStringList whole = QString::fromStdString(status()).split('\n');
  ASSERT_EQ(shown.size(), 2);
  ASSERT_TRUE(whole[0].endsWith("、解法: BoomerAMG（hypre）")) << whole[0].toStdString();
  EXPECT_EQ(shown[0], whole[0]);
  EXPECT_EQ(shown[1], whole[1]);
  const QFontMetrics fm(out.StatusLabel->font());
  EXPECT_LE(fm.horizontalAdvance(shown[0]), out.StatusLabel->width());
  EXPECT_LT(out.StatusLabel->geometry().right(), out.width() / 2);
}

// ---- the status text ---------------------------------------------------------

struct StatusCase {
  const char* name;
  SolverChoice choice;
  SolverKind used;
  int nnode;
  int refine;
  const char* solver;  // what follows the balance on the first line
};
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

class SolverStatusText : public ::testing::TestWithParam<StatusCase> {};

// The first line names the solver that ran; when it is not the one the choice
// wanted for the mesh, hypre could not run and the text says so.
TEST_P(SolverStatusText, NamesTheSolverThatRan) {
  const StatusCase& c = GetParam();
  ModelState st;
  st.indicators.balance64[4][0] = 100.0;
  st.indicators.balance64[4][1] = -100.0;
  st.solver = c.choice;
  st.solution.solver_used = c.used;
  st.mesh.nnode = c.nnode;
  st.refine = c.refine;
  const std::string s = calculation_status_text(st, nullptr, 0.01);
  const std::string first = s.substr(0, s.find('\n'));
  EXPECT_EQ(first, std::string("熱収支の誤差 0.0e+00（基準 1e-4：適合）、") + c.solver);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SolverStatusText,
    ::testing::Values(
        StatusCase{"AutoSmall", SolverChoice::Auto, SolverKind::Iccg, 100, 1, "解法: ICCG"},
        StatusCase{"AutoLarge", SolverChoice::Auto, SolverKind::Hypre, kAutoCrossoverNodes, 1,
                   "解法: BoomerAMG（hypre）"},
        StatusCase{"AutoRefined", SolverChoice::Auto, SolverKind::Hypre, 100, 2, "解法: BoomerAMG（hypre）"},
        StatusCase{"Iccg", SolverChoice::Iccg, SolverKind::Iccg, kAutoCrossoverNodes, 4, "解法: ICCG"},
        StatusCase{"Hypre", SolverChoice::Hypre, SolverKind::Hypre, 100, 1, "解法: BoomerAMG（hypre）"},
        StatusCase{"HypreFellBack", SolverChoice::Hypre, SolverKind::Iccg, 100, 1, "解法: ICCG（hypre使用不可）"},
        StatusCase{"AutoLargeFellBack", SolverChoice::Auto, SolverKind::Iccg, kAutoCrossoverNodes, 1,
                   "解法: ICCG（hypre使用不可）"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::ui::test
