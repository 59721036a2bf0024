// The results window's colour maps as the user works with them: the view
// choice, the pointer readout and the probe points, the field files, and the
// map settings of the settings window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "indicators/field_export.h"
#include "indicators/heat_field.h"
#include "model/results_stamp.h"
#include "text/format.h"
#include "text/text_file.h"
#include "ui/main_window.h"
#include "ui/psi_window.h"
#include "ui/results/display_modes.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

// Adds to UiTest short access to the results window and a search for a pixel that lies on the
// wall. The tests calculate an example first, then work on the window through its public methods,
// its widgets and simulated mouse events.
class ResultsFieldWindow : public UiTest {
 protected:
  // Dereferences the global window pointer, so the window must exist before a test calls this.
  TForm_output& out() { return *Form_output; }
  // The window's own picture.
  QImage picture() { return out().grab().toImage(); }
  // The first window pixel, scanning rows from the bottom drawing's top,
  // whose readout has a temperature.
  QPoint wall_pixel() {
    // Tries every third pixel of the left half, from mid-height to 40 pixels above the bottom. The
    // result holds only for the view and layout of the moment, so tests call picture() first and
    // search again after a change. When nothing is found the failure is not fatal, and the caller
    // goes on with the point (0, 0).
    for (int y = out().height() / 2; y < out().height() - 40; y += 3)
      for (int x = 10; x < out().width() / 2; x += 3)
        if (out().pointer_readout(x, y).find("℃") != std::string::npos) return QPoint(x, y);
    ADD_FAILURE() << "no pixel of the drawing lies on the wall";
    return {};
  }
};

TEST_F(ResultsFieldWindow, ViewChoiceRedrawsOnlyTheLowerDrawing) {
  // A fatal assertion inside the helper only returns from the helper; the macro stops the test as
  // well, so nothing below runs without results.
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  ASSERT_TRUE(out().isVisible());
  ASSERT_EQ(out().disp_mode, kDisplayResultsPage);
  // The new controls sit in the buttons' row left of Button2, clear of the
  // status line.
  EXPECT_EQ(out().ViewBox->geometry().right() + 1 + 4, out().Button2->x());
  // QRect::right() is the last column inside the rectangle, so a strict "less than" the
  // neighbour's x means that the two share no pixel.
  EXPECT_LT(out().ExportButton->geometry().right(), out().ViewBox->x());
  EXPECT_LT(out().StatusLabel->geometry().right(), out().ExportButton->x());
  const QImage contours = picture();
  out().set_view(ResultsView::Colour);
  const QImage colour = picture();
  out().set_view(ResultsView::Flux);
  const QImage flux = picture();
  EXPECT_NE(contours, colour);
  EXPECT_NE(colour, flux);
  // Ends 20 pixels above the middle, which keeps the compared strip clear of the border between
  // the two drawings.
  const QRect upper(0, 0, out().width(), out().height() / 2 - 20);
  EXPECT_EQ(contours.copy(upper), colour.copy(upper));
  EXPECT_EQ(contours.copy(upper), flux.copy(upper));
  out().set_view(ResultsView::Contours);
  // Going back must give the first picture pixel for pixel, so a view may leave nothing behind in
  // the window.
  EXPECT_EQ(picture(), contours);
}

TEST_F(ResultsFieldWindow, PointerReadsTheFieldAndAClickAddsAProbeThatPrints) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  for (ResultsView view : {ResultsView::Contours, ResultsView::Colour, ResultsView::Flux}) {
    out().set_view(view);
    picture();  // laid out and painted
    // Searched anew for each view, because the maps place the figure in another box than the
    // contours do.
    const QPoint at = wall_pixel();
    const std::string readout = out().pointer_readout(at.x(), at.y());
    EXPECT_NE(readout.find("W/㎡"), std::string::npos) << readout;
    // Sent straight to the window with no button held. sendEvent returns after the event is
    // handled, so the readout can be checked at once without a real pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), out().mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&out(), &move);
    EXPECT_EQ(out().pointer_text(), readout);
    EXPECT_EQ(out().StatusLabel->text().toStdString().substr(0, 4), "x = ");
    // Off the drawing the status comes back.
    EXPECT_EQ(out().pointer_readout(out().width() - 20, 20), "");
  }
  const size_t before = out().probes().size();
  ASSERT_EQ(before, 0u);
  // The loop ends on the flux view, so this reference picture and the later ones are all taken in
  // that view. It is compared twice: the probe must change it, and clearing the probes must bring
  // it back exactly.
  const QImage without = picture();
  const QPoint at = wall_pixel();
  QTest::mouseClick(&out(), Qt::LeftButton, {}, at);
  ASSERT_EQ(out().probes().size(), 1u);
  EXPECT_EQ(out().probes()[0].label, "P1");
  // The probe's value is the field's at its point.
  const HeatField f = compute_heat_field(st());
  // The field is computed afresh from the model state and read at the probe's own coordinates. The
  // window's text must then contain that value with two decimals, which ties pixel, probe point
  // and field together.
  const auto t = f.temperature_at(out().probes()[0].x, out().probes()[0].y);
  ASSERT_TRUE(t.has_value());
  EXPECT_NE(out().pointer_readout(at.x(), at.y()).find(format_pattern(*t, "#0.00")), std::string::npos);
  EXPECT_NE(picture(), without);
  // Off the wall a click adds nothing.
  QTest::mouseClick(&out(), Qt::LeftButton, {}, QPoint(out().width() - 20, 20));
  EXPECT_EQ(out().probes().size(), 1u);
  // Printing takes the probes with it.
  EXPECT_EQ(out().settings().probes, out().probes());
  const std::string pdf = dir.file("page.pdf");
  // The answer is prepared before the click, since the click is what brings up the print dialog.
  dialogs.answer_print_to_pdf(pdf);
  click(out().Button1);
  EXPECT_TRUE(std::filesystem::exists(pdf));
  out().clear_probes();
  EXPECT_TRUE(out().probes().empty());
  EXPECT_EQ(picture(), without);
}

TEST_F(ResultsFieldWindow, ProbesGoWithTheModelTheyWerePutOn) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  picture();
  const QPoint at = wall_pixel();
  ASSERT_TRUE(out().add_probe_at(at.x(), at.y()));
  // Modifying the same model keeps them; another model drops them.
  click(main_window().SB_modify);
  EXPECT_EQ(out().probes().size(), 1u);
  ASSERT_NO_FATAL_FAILURE(calculate_example("corner.qz1"));
  EXPECT_TRUE(out().probes().empty());
  picture();
  const QPoint again = wall_pixel();
  // The change of example emptied the list, so a new probe is needed for the next check to show
  // that N2 drops it.
  ASSERT_TRUE(out().add_probe_at(again.x(), again.y()));
  trigger(main_window().N2);
  EXPECT_TRUE(out().probes().empty());
}

TEST_F(ResultsFieldWindow, ExportWritesTheFieldFiles) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  const QList<QAction*> actions = out().ExportMenu->actions();
  // Fatal on a mismatch, because actions[0] and actions[1] are used below.
  ASSERT_EQ(actions.size(), 2);
  // The extension follows the format when the name has none.
  dialogs.answer_save(dir.file("field"));
  trigger(actions[0]);
  const std::string csv = read_file_bytes(dir.file("field.csv"));
  // Lines end in CR LF, so the text before the first CR is the whole header.
  EXPECT_EQ(csv.substr(0, csv.find('\r')), kFieldCsvHeader);
  size_t rows = 0;
  for (char ch : csv) rows += ch == '\n';
  // One line for each mesh node plus the header; the count works out only if the last row ends in
  // a newline too.
  EXPECT_EQ(rows, static_cast<size_t>(st().mesh.nnode) + 1);
  dialogs.answer_save(dir.file("field.VTK"));
  trigger(actions[1]);
  // Read back under the exact name given: an extension in capitals counts as present and gets no
  // second one.
  const std::string vtk = read_file_bytes(dir.file("field.VTK"));
  // 26 characters of version text and the newline.
  EXPECT_EQ(vtk.substr(0, 27), "# vtk DataFile Version 3.0\n");
  EXPECT_NE(vtk.find("DIMENSIONS " + std::to_string(st().mesh.cnx) + " " + std::to_string(st().mesh.cny) + " 1\n"),
            std::string::npos);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ResultsFieldWindow, FileMenuSavesTheFieldOnceThereAreResults) {
  EXPECT_FALSE(main_window().result_field_csv->isEnabled());
  EXPECT_FALSE(main_window().result_field_vtk->isEnabled());
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // Fatal, because triggering a disabled QAction does nothing and the file checks below would fail
  // for a misleading reason.
  ASSERT_TRUE(main_window().result_field_csv->isEnabled());
  ASSERT_TRUE(main_window().result_field_vtk->isEnabled());
  dialogs.answer_save(dir.file("menu.vtk"));
  trigger(main_window().result_field_vtk);
  EXPECT_EQ(read_file_bytes(dir.file("menu.vtk")).substr(0, 26), "# vtk DataFile Version 3.0");
  dialogs.answer_save(dir.file("menu.csv"));
  trigger(main_window().result_field_csv);
  EXPECT_EQ(read_file_bytes(dir.file("menu.csv")).substr(0, 4), "i,j,");
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(ResultsFieldWindow, ExportAsksFirstForOldResultsAndRefusesWithoutAny) {
  // Shown without a calculation, so the export menu is used while there is nothing to save.
  Form_output->show();
  trigger(out().ExportMenu->actions()[0]);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("保存する計算結果がありません"), std::string::npos);
  dialogs.clear_messages();

  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // Changes an input after the calculation, so the results no longer belong to the model and the
  // export has to ask before saving.
  st().input.t_in = 25.0f;  // the temperatures no longer those of the results
  dialogs.answer_question(Reply::No);
  trigger(out().ExportMenu->actions()[0]);
  ASSERT_EQ(dialogs.questions().size(), 1u);
  EXPECT_EQ(dialogs.questions()[0].text, kStaleSaveQuestion);
  EXPECT_FALSE(std::filesystem::exists(dir.file("x.csv")));
  // This time two answers are needed, in the order of the dialogs: yes to the question, then the
  // file name.
  dialogs.answer_question(Reply::Yes);
  dialogs.answer_save(dir.file("x.csv"));
  trigger(out().ExportMenu->actions()[0]);
  EXPECT_TRUE(std::filesystem::exists(dir.file("x.csv")));
}

TEST_F(ResultsFieldWindow, SettingsWindowChoosesTheScaleAndTheOverlays) {
  TForm_set_tem& set = *Form_set_tem;
  EXPECT_TRUE(set.RadioButton4->isChecked());
  EXPECT_TRUE(set.CheckBox2->isChecked());
  EXPECT_TRUE(set.CheckBox3->isChecked());
  // The group stands below the solver's, inside the window.
  EXPECT_GT(set.GroupBox3->y(), set.GroupBox2->geometry().bottom());
  EXPECT_LE(set.GroupBox3->geometry().bottom(), set.height());
  // Every choice is readable whole within the group.
  for (QWidget* b : std::initializer_list<QWidget*>{set.RadioButton4, set.RadioButton5, set.CheckBox2, set.CheckBox3})
    EXPECT_LE(b->geometry().right(), set.GroupBox3->width() - 4) << b->objectName().toStdString();
  // Qt makes radio buttons exclusive among those with the same parent, so this choice clears
  // RadioButton4 but must not touch the solver's group.
  set.RadioButton5->setChecked(true);
  set.CheckBox2->setChecked(false);
  set.CheckBox3->setChecked(false);
  // The solver's buttons keep their own choice.
  EXPECT_TRUE(set.RadioButton1->isChecked());
  // The choices are read back from the results window only after this click, which applies them.
  click(set.Button1);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  const ResultsSettings s = out().settings();
  EXPECT_EQ(s.scale, ColourScale::BlueRed);
  EXPECT_FALSE(s.isotherms_on_map);
  EXPECT_FALSE(s.flux_arrows);
}

TEST_F(ResultsFieldWindow, DewPointOfTheCondensationCheckIsMarkedOnTheScale) {
  ASSERT_NO_FATAL_FAILURE(calculate_example("t_junction.qz1"));
  // A calculation alone gives no dew point; it appears once Button2 has opened the window with the
  // condensation check.
  EXPECT_FALSE(out().settings().dew_point.has_value());
  click(out().Button2);
  ASSERT_NE(psi_window(), nullptr);
  ASSERT_TRUE(psi_window()->condensation().available);
  const auto dew = out().settings().dew_point;
  ASSERT_TRUE(dew.has_value());
  EXPECT_DOUBLE_EQ(*dew, psi_window()->condensation().dew_point);
}

}  // namespace
}  // namespace qz1::ui::test
