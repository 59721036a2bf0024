// The window set: creation order, captions, what is shown at start, fonts,
// and the frame's own behaviour (closing, exceptions at the handler boundary).
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "model/errors.h"
#include "render/fonts.h"
#include "ui/drawing_window.h"
#include "ui/main_window.h"
#include "ui/material_window.h"
#include "ui/memo_windows.h"
#include "ui/progress_window.h"
#include "ui/results/results_window.h"
#include "ui/settings_window.h"
#include "ui/ui_fixture.h"
#include "ui/zoom_window.h"

namespace qz1::ui::test {
namespace {

// Compares the program's windows, as the fixture leaves them, with literal expected values: names,
// captions, visibility, fonts, sizes and positions. The tests on creation and on visibility at
// start walk one shared table, all(). The others act on single windows through their widgets or
// methods and read back what the fixture recorded, such as exit_codes, messages() and the dialog
// requests. The Form_ pointers must be set before a test body runs, since the tests go through
// them directly.
class WindowSetTest : public UiTest {
 protected:
  struct Window {
    const char* instance;
    QWidget* widget;
    const char* caption;
  };
  // The table is built anew at each call and holds the Form_ pointers of that moment. Row order is
  // part of the expectation: a new window needs its row at the place where it is created, or the
  // comparison with creation_log fails.
  std::vector<Window> all() const {
    return {{"Form_QZ1", Form_QZ1, "QZ1 "},
            {"Form_cal2d", Form_cal2d, "モデルの作成"},
            {"Form_dxf", Form_dxf, "Form_dxf"},
            {"Form_cg", Form_cg, "QZ1\u3000計算状況"},
            {"Form_matrix", Form_matrix, "Form_matrix"},
            {"Form_output", Form_output, "QZ1 output"},
            {"Form_set_tem", Form_set_tem, "温度とコンターの設定"},
            {"Form_zoom", Form_zoom, "拡大表示"},
            {"Form_mat", Form_mat, "Material Table"}};
  }
};

TEST_F(WindowSetTest, NineWindowsAreCreatedInOrderWithTheirCaptions) {
  std::vector<std::string> order;
  for (const Window& w : all()) {
    SCOPED_TRACE(w.instance);
    order.push_back(w.instance);
    // Fatal, because the lines below go through the pointer.
    ASSERT_NE(w.widget, nullptr);
    EXPECT_TRUE(w.widget->isWindow());
    EXPECT_EQ(w.widget->windowTitle().toStdString(), w.caption);
    EXPECT_EQ(w.widget->objectName().toStdString(), w.instance);
  }
  // Comparing the whole log makes a missing, surplus or swapped window fail alike.
  EXPECT_EQ(ctx->creation_log, order);
}

TEST_F(WindowSetTest, MainAndMaterialWindowsAreTheOnlyOnesShownAtStart) {
  for (const Window& w : all()) {
    SCOPED_TRACE(w.instance);
    // The conversion to std::string makes this a comparison of text; two const char pointers would
    // be compared by address.
    const bool shown = std::string(w.instance) == "Form_QZ1" || std::string(w.instance) == "Form_mat";
    EXPECT_EQ(w.widget->isVisible(), shown);
  }
}

TEST_F(WindowSetTest, ShowingTheMainWindowAgainBringsTheMaterialWindow) {
  Form_mat->hide();
  // Both windows are hidden first, so Form_mat can be visible at the end only through the show()
  // of the main window.
  Form_QZ1->hide();
  Form_QZ1->show();
  EXPECT_TRUE(Form_mat->isVisible());
}

TEST_F(WindowSetTest, ClosingTheMainWindowEndsTheProgram) {
  Form_QZ1->close();
  // The list must hold exactly one 0: no recorded exit, a second one or another code fails.
  EXPECT_EQ(exit_codes, std::vector<int>{0});
}

TEST_F(WindowSetTest, WindowsUseAJapaneseFontAtTheirSizes) {
  const QStringList families = ui_font_families();
  ASSERT_FALSE(families.isEmpty()) << "no Japanese font is installed";
  struct Sized {
    QWidget* w;
    int px;
  };
  for (const Sized& s : {Sized{Form_QZ1, 12}, Sized{Form_set_tem, 15}, Sized{Form_mat, 12}, Sized{Form_cg, 12},
                         Sized{Form_output, 12}}) {
    SCOPED_TRACE(s.w->objectName().toStdString());
    // pixelSize() is -1 for a font sized in points, so this also requires the size to be set in
    // pixels.
    EXPECT_EQ(s.w->font().pixelSize(), s.px);
    // QFontInfo tells which font was really matched, while the QFont itself would only repeat the
    // family asked for.
    EXPECT_TRUE(families.contains(QFontInfo(s.w->font()).family())) << QFontInfo(s.w->font()).family().toStdString();
    // The captions' characters are in the font, not drawn as boxes.
    EXPECT_TRUE(QFontMetrics(s.w->font()).inFontUcs4(U'熱'));
    EXPECT_TRUE(QFontMetrics(s.w->font()).inFontUcs4(U'ッ'));
  }
}

TEST_F(WindowSetTest, MainWindowHasItsClientSizeAndToolButtons) {
  TForm_QZ1& w = main_window();
  EXPECT_EQ(w.centralWidget()->size(), QSize(655, 681));
  struct Tool {
    QToolButton* b;
    QPoint pos;
    const char* hint;
  };
  for (const Tool& t : {Tool{w.SB_new, {8, 3}, "モデルの新規作成"}, Tool{w.SB_open, {34, 4}, "QZ1モデルを開く"},
                        Tool{w.SB_open_dxf, {60, 4}, "DXFファイルの読み込み"}, Tool{w.SB_save, {86, 4}, "モデルの保存"},
                        Tool{w.SB_modify, {118, 4}, "モデルの修正"}, Tool{w.SB_cal_AU, {142, 4}, "平均熱貫流率の計算"},
                        Tool{w.SB_cal_tbc, {166, 4}, "熱橋係数の計算"}, Tool{w.SB_disp, {199, 4}, "結果の表示"},
                        Tool{w.SB_help, {497, 4}, "ヘルプ"}}) {
    SCOPED_TRACE(t.b->objectName().toStdString());
    EXPECT_EQ(t.b->geometry(), QRect(t.pos, QSize(25, 25)));
    EXPECT_EQ(t.b->toolTip().toStdString(), t.hint);
    EXPECT_FALSE(t.b->icon().isNull());
  }
  // isVisibleTo() asks whether the button would show if the window did, so the result means the
  // button itself is hidden.
  EXPECT_FALSE(w.SB_help->isVisibleTo(&w));
}

TEST_F(WindowSetTest, ActionButtonCaptionsFitTheirButtons) {
  TForm_QZ1& w = main_window();
  for (QPushButton* b : {w.BitBtn1, w.BitBtn2, w.BitBtn3, w.BitBtn4, w.BitBtn5}) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->width(), 90);
    // Leaves 4 pixels for the button's edges: with a width of 90 the text may take 86.
    EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width() - 4);
  }
}

TEST_F(WindowSetTest, ProgressWindowStartsEmpty) {
  EXPECT_EQ(Form_cg->size(), QSize(399, 257));
  EXPECT_EQ(Form_cg->minimumSize(), Form_cg->maximumSize()) << "a fixed dialog";
  EXPECT_EQ(Form_cg->Label1->text(), "収束状況");
  EXPECT_EQ(Form_cg->ProgressBar1->geometry(), QRect(64, 20, 317, 16));
  EXPECT_EQ(Form_cg->ProgressBar1->minimum(), 0);
  EXPECT_EQ(Form_cg->ProgressBar1->maximum(), 100);
  EXPECT_EQ(Form_cg->Memo1->geometry(), QRect(0, 58, 399, 199));
  EXPECT_TRUE(Form_cg->Memo1->isReadOnly());
  EXPECT_EQ(Form_cg->Memo1->document()->blockCount(), 1);
  Form_cg->append_log("line");
  // The empty document already counts as one block, and the log line goes into a new block after
  // it, hence the leading line break.
  EXPECT_EQ(Form_cg->Memo1->toPlainText(), "\nline");
}

TEST_F(WindowSetTest, ResultsWindowStartsWithItsFieldsAndKeepsItsMinimumSize) {
  TForm_output& out = *Form_output;
  EXPECT_EQ(out.contour_pen_width, 1);
  EXPECT_EQ(out.disp_mode, 0);
  EXPECT_FLOAT_EQ(out.tem_low, 0.0f);
  EXPECT_FLOAT_EQ(out.tem_high, 20.0f);
  EXPECT_DOUBLE_EQ(out.contour_step, 2.0);
  EXPECT_EQ(out.label_skip, 1);
  EXPECT_EQ(out.size(), QSize(784, 562));
  EXPECT_EQ(out.Button1->text(), "印刷");
  // Anchored to the bottom right, whole inside the client area.
  EXPECT_EQ(out.Button1->geometry(), QRect(708, 523, 73, 33));

  out.show();
  // Asks for less than the minimum. The frame is measured, so title bar and borders count towards
  // the 640 by 480.
  out.resize(300, 200);
  EXPECT_GE(out.frameGeometry().width(), 640);
  EXPECT_GE(out.frameGeometry().height(), 480);
  // The print button keeps its place at the bottom right.
  EXPECT_EQ(out.Button1->x(), out.width() - 76);
  // The same margins give the place at start: 784 - 76 = 708 and 562 - 39 = 523.
  EXPECT_EQ(out.Button1->y(), out.height() - 39);

  // Mode 0: printing asks nothing (no dialog answer is scripted).
  out.disp_mode = 0;
  out.Button1->click();
  EXPECT_TRUE(dialogs.requests().empty());
}

TEST_F(WindowSetTest, ClipboardFigureIsEightPixelsLarger) {
  Form_output->copyModelFigureToClipboard(100, 50, 0x000000);
  EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(108, 58));
}

TEST_F(WindowSetTest, MagnifiedViewStaysOnTop) {
  EXPECT_TRUE(Form_zoom->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(WindowSetTest, ErrorsAtTheHandlerBoundaryAreShownAndTheProgramGoesOn) {
  // The error names a field as its focus, which is checked after all three handlers have run.
  run_handler(*ctx, Form_QZ1, [] { throw UserError("利用者の誤り", Focus{"Edit2"}); });
  run_handler(*ctx, Form_QZ1, [] { throw std::runtime_error("other failure"); });
  // A handler that throws nothing must add no message, so two are expected from three runs.
  run_handler(*ctx, Form_QZ1, [] {});
  EXPECT_EQ(messages(), (std::vector<std::string>{"利用者の誤り", "other failure"}));
  // focusWidget() gives the child that last took the focus, even when the window is not active.
  // The second error names no field and must leave Edit2 in place.
  EXPECT_EQ(Form_QZ1->focusWidget(), static_cast<QWidget*>(Form_QZ1->Edit2));
  // The window still works.
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
}

}  // namespace
}  // namespace qz1::ui::test
