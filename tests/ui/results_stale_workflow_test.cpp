// Results that no longer match their model, driven through the windows as a
// user does: a change after the calculation marks the results window and its
// page (heading mark, greyed values, what changed in the status line), a new
// calculation takes the marks away, printing stale results asks first, the ψ
// window refuses them too, and the page names the model's own file.
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/results_stamp.h"
#include "render/results_page.h"
#include "results_fixtures.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/psi_window.h"
#include "ui/results/display_modes.h"
#include "ui/results/results_window.h"
#include "ui/results/stale_results.h"
#include "ui/settings_window.h"
#include "ui/text_grid_view.h"
#include "ui/ui_fixture.h"

namespace qz1 {
std::ostream& operator<<(std::ostream& os, const ResultsChanges& c) {
  return os << "{model " << c.model << ", materials " << c.materials << ", conditions " << c.conditions
            << ", temperatures " << c.temperatures << ", mesh " << c.mesh << "}";
}
}  // namespace qz1

namespace qz1::ui::test {
namespace {

using Kind = ScriptedDialogService::Kind;

constexpr Rgb kPaleRed = 0xFF8C8C;

ResultsChanges only(bool ResultsChanges::*part) {
  ResultsChanges c;
  c.*part = true;
  return c;
}

class StaleResults : public UiTest {
 protected:
  // Shows the results page through the menu, as the user does, and returns
  // what the window paints.
  QImage show_results() {
    trigger(main_window().result_disp);
    EXPECT_EQ(Form_output->disp_mode, kDisplayResultsPage);
    EXPECT_TRUE(Form_output->isVisible());
    return Form_output->grab().toImage();
  }

  // Pixels of a colour inside the contour drawing of the window's page.
  int contour_pixels(const QImage& page, Rgb colour) {
    const PageLayout p = results_page_layout(PageForm::Screen, Form_output->width(), Form_output->height(),
                                             QFontMetrics(Form_output->font()).height());
    return count_colour(page.copy(p.contours.x, p.contours.y, p.contours.w, p.contours.h), colour);
  }

  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const auto& q : dialogs.questions()) out.push_back(q.text);
    return out;
  }
  bool asked(const std::string& text) const {
    for (const auto& q : dialogs.questions())
      if (q.text == text) return true;
    return false;
  }
  size_t print_dialogs() const {
    size_t n = 0;
    for (const auto& r : dialogs.requests())
      if (r.kind == Kind::Print) ++n;
    return n;
  }
};

// ---- item: a change after the calculation marks the results -------------------

struct ChangeCase {
  const char* name;
  std::function<void(StaleResults&)> change;
  ResultsChanges expected;
  // The steps that compute the results again.
  std::function<void(StaleResults&)> recalculate;
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

class StaleResultsChange : public StaleResults, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StaleResultsChange, MarksTheResultsUntilTheyAreCalculatedAgain) {
  const ChangeCase& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  QImage page = Form_output->grab().toImage();
  EXPECT_FALSE(Form_output->shown_changes().any());
  ASSERT_GT(contour_pixels(page, kRed), 50) << "fresh contour lines are red";
  const float k_eff = st().indicators.k_eff;
  const std::string status = Form_output->calculation_status();

  ASSERT_NO_FATAL_FAILURE(k.change(*this));
  ASSERT_EQ(messages(), std::vector<std::string>{});
  page = show_results();
  EXPECT_EQ(Form_output->shown_changes(), k.expected);
  EXPECT_EQ(contour_pixels(page, kRed), 0) << "the old contour lines are greyed";
  EXPECT_GT(contour_pixels(page, kPaleRed), 50);
  // The status line says what changed and keeps the old calculation's status.
  const QString label = Form_output->StatusLabel->text();
  EXPECT_TRUE(label.contains(QString::fromStdString("計算の後で変更：" + results_changes_words(k.expected))))
      << label.toStdString();
  EXPECT_EQ(Form_output->calculation_status(), status);
  EXPECT_EQ(st().indicators.k_eff, k_eff) << "the values are kept, only marked";

  ASSERT_NO_FATAL_FAILURE(k.recalculate(*this));
  ASSERT_EQ(messages(), std::vector<std::string>{});
  page = show_results();
  EXPECT_FALSE(Form_output->shown_changes().any());
  EXPECT_GT(contour_pixels(page, kRed), 50);
  EXPECT_FALSE(Form_output->StatusLabel->text().contains("計算の後で変更"));
}

void modify_symbol(StaleResults& t) {
  TForm_QZ1& w = t.main_window();
  t.click(w.SB_modify);
  ASSERT_TRUE(t.set_cell(w.StringGrid3, 2, 2, "2"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StaleResultsChange,
    ::testing::Values(
        ChangeCase{"SymbolChangedAndChecked",
                   [](StaleResults& fx) {
                     ASSERT_NO_FATAL_FAILURE(modify_symbol(fx));
                     fx.click(fx.main_window().BitBtn2);
                   },
                   only(&ResultsChanges::model),
                   [](StaleResults& fx) {
                     fx.click(fx.main_window().BitBtn3);
                     fx.click(fx.main_window().BitBtn5);
                   }},
        ChangeCase{"SymbolChangedNotYetChecked", [](StaleResults& fx) { ASSERT_NO_FATAL_FAILURE(modify_symbol(fx)); },
                   only(&ResultsChanges::model),
                   [](StaleResults& fx) {
                     fx.click(fx.main_window().BitBtn2);
                     fx.click(fx.main_window().BitBtn3);
                     fx.click(fx.main_window().BitBtn5);
                   }},
        ChangeCase{"AverageTransmittanceAgain",
                   [](StaleResults& fx) {
                     ASSERT_TRUE(fx.type(fx.main_window().Edit3, "3"));
                     fx.click(fx.main_window().SB_cal_AU);
                   },
                   only(&ResultsChanges::conditions), [](StaleResults& fx) { fx.click(fx.main_window().BitBtn5); }},
        ChangeCase{"MaterialValue", [](StaleResults& fx) { ASSERT_TRUE(fx.type(Form_mat->value_fields[1], "1.7")); },
                   only(&ResultsChanges::materials), [](StaleResults& fx) { fx.click(fx.main_window().BitBtn5); }},
        ChangeCase{"Temperatures",
                   [](StaleResults& fx) {
                     ASSERT_TRUE(fx.type(Form_set_tem->Edit1, "22"));
                     ASSERT_TRUE(fx.type(Form_set_tem->Edit2, "-5"));
                     fx.click(Form_set_tem->Button1);
                   },
                   only(&ResultsChanges::temperatures), [](StaleResults& fx) { fx.click(fx.main_window().BitBtn5); }},
        ChangeCase{"RefinementFactor",
                   [](StaleResults& fx) {
                     ASSERT_TRUE(fx.type(Form_set_tem->Edit4, "2"));
                     fx.click(Form_set_tem->Button1);
                   },
                   only(&ResultsChanges::mesh), [](StaleResults& fx) { fx.click(fx.main_window().SB_cal_tbc); }}),
    [](const auto& i) { return std::string(i.param.name); });

// Steps that change nothing the results depend on leave them as they are:
// checking and averaging again with the same inputs, another contour
// interval, a material's name, saving the model.
TEST_F(StaleResults, StepsThatChangeNoInputLeaveTheResultsUnmarked) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  TForm_QZ1& w = main_window();
  click(w.SB_modify);
  click(w.BitBtn2);
  click(w.BitBtn3);
  ASSERT_TRUE(type(w.Edit3, "2.0"));
  ASSERT_TRUE(type(Form_set_tem->Edit3, "5"));
  click(Form_set_tem->Button1);
  ASSERT_TRUE(type(Form_mat->name_fields[1], "壁材"));
  const std::string path = dir.file("saved.qz1");
  dialogs.answer_save(path);
  click(w.SB_save);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  show_results();
  EXPECT_FALSE(Form_output->shown_changes().any());
  EXPECT_EQ(questions(), std::vector<std::string>{});
}

// The results window repaints after every command, so the mark appears in a
// window that stays open while the change is made elsewhere.
TEST_F(StaleResults, OpenResultsWindowFollowsAChangeMadeInAnotherWindow) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  ASSERT_TRUE(Form_output->isVisible());
  Form_output->grab();
  ASSERT_FALSE(Form_output->shown_changes().any());
  ASSERT_TRUE(type(Form_set_tem->Edit1, "25"));
  click(Form_set_tem->Button1);
  QApplication::processEvents();
  EXPECT_EQ(Form_output->shown_changes(), only(&ResultsChanges::temperatures));

  // A value typed in the material window is no command: moving on from the
  // field draws the marks afresh.
  Form_mat->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form_mat));
  Form_mat->value_fields[1]->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(type(Form_mat->value_fields[1], "1.7"));
  QApplication::processEvents();
  EXPECT_FALSE(Form_output->shown_changes().materials) << "not yet drawn again";
  Form_mat->value_fields[2]->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Form_output->shown_changes().materials);
}

// ---- printing asks first ----------------------------------------------------

struct PrintCase {
  const char* name;
  bool stale;
  int mode;
  std::vector<Reply> replies;  // the answers to the question, if one is asked
  bool asks;
  bool prints;
};
void PrintTo(const PrintCase& c, std::ostream* os) {
  *os << c.name;
}

class StaleResultsPrint : public StaleResults, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(StaleResultsPrint, AsksBeforePrintingStaleResults) {
  const PrintCase& k = GetParam();
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  if (k.stale) {
    ASSERT_TRUE(type(Form_set_tem->Edit1, "24"));
    click(Form_set_tem->Button1);
  }
  Form_output->disp_mode = k.mode;
  const std::string pdf = dir.file("page.pdf");
  for (Reply r : k.replies) dialogs.answer_question(r);
  if (k.prints) dialogs.answer_print_to_pdf(pdf);
  click(Form_output->Button1);

  EXPECT_EQ(asked(kStalePrintQuestion), k.asks);
  if (k.asks) {
    ASSERT_FALSE(dialogs.questions().empty());
    EXPECT_EQ(dialogs.questions().back().window, "Form_output");
  }
  EXPECT_EQ(print_dialogs(), k.prints ? 1u : 0u) << "no print dialog after いいえ or キャンセル";
  EXPECT_EQ(std::filesystem::exists(pdf), k.prints);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StaleResultsPrint,
    ::testing::Values(PrintCase{"FreshResultsPrintWithoutAQuestion", false, kDisplayResultsPage, {}, false, true},
                      PrintCase{"StaleYes", true, kDisplayResultsPage, {Reply::Yes}, true, true},
                      PrintCase{"StaleNo", true, kDisplayResultsPage, {Reply::No}, true, false},
                      PrintCase{"StaleCancel", true, kDisplayResultsPage, {Reply::Cancel}, true, false},
                      // The model view shows the model, not results.
                      PrintCase{"StaleModelView", true, kDisplayModelView, {}, false, true}),
    [](const auto& i) { return std::string(i.param.name); });

// The results report asks the same before it is written (the main window's
// 結果の保存 calls confirm_results_use before its file dialog).
TEST_F(StaleResults, SavingStaleResultsAsksFirst) {
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_TRUE(confirm_results_use(*ctx, &main_window(), ResultsUse::Save)) << "fresh results: no question";
  EXPECT_EQ(questions(), std::vector<std::string>{});

  ASSERT_TRUE(type(Form_mat->value_fields[1], "1.7"));
  for (const auto& [reply, goes_on] :
       {std::pair{Reply::Yes, true}, std::pair{Reply::No, false}, std::pair{Reply::Cancel, false}}) {
    dialogs.answer_question(reply);
    EXPECT_EQ(confirm_results_use(*ctx, &main_window(), ResultsUse::Save), goes_on);
  }
  EXPECT_EQ(questions(), std::vector<std::string>(3, kStaleSaveQuestion));
  EXPECT_EQ(dialogs.questions().front().window, "Form_QZ1");
}

// ---- the ψ window refuses what the results page marks -------------------------

TEST_F(StaleResults, PsiWindowRefusesResultsOfOtherMaterialValues) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  trigger(main_window().result_psi);
  PsiWindow& p = *psi_window();
  ASSERT_TRUE(p.check_button->isEnabled());

  const std::string l2d = p.l2d_label->text().toStdString();
  const std::string old_value = Form_mat->value_fields[1]->text().toStdString();
  ASSERT_TRUE(type(Form_mat->value_fields[1], "2.3"));
  trigger(main_window().result_disp);  // any command: the windows refresh after it
  EXPECT_EQ(p.l2d_label->text().toStdString(),
            "モデルまたは計算条件が計算の後で変更されています。熱橋係数の計算をやり直してください。");
  EXPECT_FALSE(p.check_button->isEnabled());

  // Typed back as it stood: the results match again.
  ASSERT_TRUE(type(Form_mat->value_fields[1], old_value));
  trigger(main_window().result_disp);
  EXPECT_EQ(p.l2d_label->text().toStdString(), l2d);
  EXPECT_TRUE(p.check_button->isEnabled());
}

// ---- item: the page names the model's own file ----------------------------------

TEST_F(StaleResults, TheModelsOwnFileOrAnUnsavedModel) {
  // Typed in: no file of its own.
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_EQ(model_display_name(st()), "（未保存のモデル）");
  {
    RecordingCanvas c(784, 562, true);
    ResultsSettings s;
    paint_display_mode(c, st(), s, Form_output->disp_mode, 800, 600, 784, 562);
    ASSERT_FALSE(c.texts.empty());
    EXPECT_EQ(c.texts.front().text, "（未保存のモデル）");
  }

  // Saved: the file it was saved to.
  const std::string path = dir.file("壁.qz1");
  dialogs.answer_save(path);
  click(main_window().SB_save);
  EXPECT_EQ(model_display_name(st()), path);

  // Opened: the file it was read from.
  const std::string example = std::string(QZ1_EXAMPLES_DIR) + "/t_junction.qz1";
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  EXPECT_EQ(model_display_name(st()), example);

  // New, then typed in: none again, not the file opened before.
  click(main_window().SB_new);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(model_display_name(st()), "（未保存のモデル）");
  ASSERT_NO_FATAL_FAILURE(calculate_plain_wall());
  EXPECT_EQ(model_display_name(st()), "（未保存のモデル）");

  // Opened again, then made from a drawing read after it: none again.
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  EXPECT_EQ(model_display_name(st()), example);
  dialogs.answer_open(example_path("plain_wall.dxf"));
  click(main_window().SB_open_dxf);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(model_display_name(st()), "（未保存のモデル）");
}

}  // namespace
}  // namespace qz1::ui::test
