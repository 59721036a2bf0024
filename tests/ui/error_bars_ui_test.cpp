// The error bars of the desktop program: computed off the GUI thread after a
// calculation and shown when they come back.
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <regex>
#include <string>

#include "indicators/mesh_converged.h"
#include "text/format.h"
#include "ui/main_window.h"
#include "ui/psi_window.h"
#include "ui/results/results_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

class ErrorBarsUi : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ctx->error_bars_enabled = true;
    ctx->error_bars_budget = 60000;
  }
  bool wait_for_bars() {
    return QTest::qWaitFor([this] { return !ctx->error_bars_running; }, 120000);
  }
  std::string status() const { return Form_output->StatusLabel->toolTip().toStdString(); }
};

TEST_F(ErrorBarsUi, StatusShowsTheConvergedFiguresWhenTheStudyComesBack) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // The window is there at once; the study goes on behind it.
  ASSERT_TRUE(Form_output->isVisible());
  ASSERT_TRUE(wait_for_bars());
  const MeshConverged& m = ctx->error_bars;
  ASSERT_TRUE(m.run);
  ASSERT_GE(m.steps.size(), 3u) << m.stop_reason;
  // The study starts from the calculation shown and refines it.
  EXPECT_EQ(m.steps[0].nnode, ctx->st.mesh.nnode);
  EXPECT_DOUBLE_EQ(m.k_eff.steps[0], ctx->st.indicators.k_eff64);
  EXPECT_EQ(m.steps[1].refine, 2);
  EXPECT_GT(m.steps.back().nnode, 4 * m.steps[0].nnode);
  const std::string s = status();
  EXPECT_NE(s.find("メッシュ収束値"), std::string::npos) << s;
  EXPECT_NE(s.find("K " + format_pattern(m.k_eff.estimate.value, "#0.000") + " ± "), std::string::npos) << s;
  EXPECT_LT(s.find("メッシュ収束値 ψ "), s.find("K ")) << "ψ comes first: " << s;
  EXPECT_FALSE(std::regex_search(s, std::regex("± 0\\.000([^0-9]|$)"))) << "an uncertainty shown as zero: " << s;
  EXPECT_NE(s.find("申告値 " + format_pattern(m.psi[0].declared, "#0.00")), std::string::npos) << s;

  // The ψ window shows every convention's converged ψ and declared value
  // beside the calculation's own.
  show_psi_window(*ctx);
  PsiWindow& w = *psi_window();
  ASSERT_EQ(w.psi_table->rowCount(), kLengthConventionCount);
  for (int k = 0; k < kLengthConventionCount; ++k) {
    const PsiErrorBar& p = m.psi[static_cast<size_t>(k)];
    ASSERT_TRUE(p.bar.defined);
    EXPECT_EQ(w.psi_table->item(k, 4)->text().toStdString(),
              format_pattern(p.bar.estimate.value, "#0.0000") + " ± " +
                  format_uncertainty(p.bar.estimate.uncertainty, "#0.0000"));
    EXPECT_EQ(w.psi_table->item(k, 5)->text().toStdString(), format_pattern(p.declared, "#0.00"));
  }
  EXPECT_NE(w.model_point_label->text().toStdString().find("メッシュ収束値 θsi,min = "), std::string::npos);
}

TEST_F(ErrorBarsUi, ANewCalculationReplacesTheStudyStillRunning) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  EXPECT_TRUE(ctx->error_bars_running);
  // Another calculation of other temperatures at once: the first study is
  // cancelled, and only the second one's result arrives.
  ctx->st.input.t_out = -10.0f;
  ASSERT_NO_FATAL_FAILURE(Form_QZ1->BitBtnClick(Form_QZ1->BitBtn5));
  ASSERT_NO_FATAL_FAILURE(wait_until_idle());
  ASSERT_TRUE(wait_for_bars());
  ASSERT_TRUE(ctx->error_bars.run);
  EXPECT_DOUBLE_EQ(ctx->error_bars.steps[0].flow, ctx->st.indicators.balance64[4][0]);
  // Nothing else comes back later.
  const double flow = ctx->error_bars.steps[0].flow;
  QTest::qWait(200);
  EXPECT_DOUBLE_EQ(ctx->error_bars.steps[0].flow, flow);
}

TEST_F(ErrorBarsUi, TheChecksSurfaceFiguresGetTheirBarsBehindTheWindow) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  ASSERT_TRUE(wait_for_bars());
  show_psi_window(*ctx);
  PsiWindow& w = *psi_window();
  w.CheckClick();
  ASSERT_NO_FATAL_FAILURE(wait_until_idle());
  ASSERT_TRUE(w.has_check());
  EXPECT_NE(w.check_point_label->text().toStdString().find("メッシュ収束値 計算中…"), std::string::npos);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w.condensation().check.bars.run; }, 120000));
  const CondensationResult& r = w.condensation();
  const ErrorBar& t = r.check.bars.theta_si_min;
  ASSERT_TRUE(t.defined);
  // The study starts from the check's own calculation.
  EXPECT_DOUBLE_EQ(t.steps[0], r.check.point.temperature);
  EXPECT_NE(w.check_point_label->text().toStdString().find("メッシュ収束値 θsi,min = " +
                                                           format_pattern(t.estimate.value, "#0.00")),
            std::string::npos)
      << w.check_point_label->text().toStdString();
  EXPECT_NE(r.verdict_converged, Verdict::not_checked);
}

TEST(ErrorBarStatus, NamesTheStepWhileRunningAndTheCancel) {
  EXPECT_EQ(error_bar_status_text(ErrorBarStatus{true, 8, nullptr}), "誤差評価：細分割 r = 8 を計算中…");
  MeshConverged m;
  EXPECT_EQ(error_bar_status_text(ErrorBarStatus{false, 0, &m}), "");
  m.run = true;
  m.cancelled = true;
  EXPECT_EQ(error_bar_status_text(ErrorBarStatus{false, 0, &m}), "誤差評価：中止しました");
}

}  // namespace
}  // namespace qz1::ui::test
