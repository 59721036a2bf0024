// The main window's keys and Help menu: the usual keys for the file commands,
// F7 to F9 for the steps of the calculation, About with version and licence,
// and the documentation's start page.
#include <QAction>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "ui/main_window.h"
#include "ui/ui_fixture.h"

namespace qz1::ui::test {
namespace {

class HelpAndKeys : public UiTest {};

TEST_F(HelpAndKeys, FileCommandsHaveThePlatformsKeys) {
  TForm_QZ1& w = main_window();
  struct Case {
    QAction* action;
    QKeySequence key;
  };
  for (const Case& c : {Case{w.N2, QKeySequence::New}, Case{w.N1, QKeySequence::Open},
                        Case{w.Save1, QKeySequence::Save}, Case{w.Exit1, QKeySequence(Qt::CTRL | Qt::Key_Q)}})
    EXPECT_EQ(c.action->shortcut(), c.key) << c.action->objectName().toStdString();
}

// The whole road by keys: F7 checks, F8 computes the average transmittance,
// F9 calculates; each key works only where its button is shown.
TEST_F(HelpAndKeys, TheStepsOfTheCalculationRunByKey) {
  ASSERT_NO_FATAL_FAILURE(enter_plain_wall());
  TForm_QZ1& w = main_window();
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(&w, Qt::Key_F9);  // no calculation before the check
  EXPECT_FALSE(st().solution.converged);
  QTest::keyClick(&w, Qt::Key_F7);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(read_main_window(w).action_buttons, "BitBtn3 BitBtn4");
  ASSERT_TRUE(type(w.Edit3, "2"));
  ASSERT_TRUE(type(w.Edit4, "1"));
  if (w.Edit5->isVisibleTo(&w)) {
    ASSERT_TRUE(type(w.Edit5, "1"));
  }
  w.activateWindow();
  QTest::keyClick(&w, Qt::Key_F8);
  ASSERT_EQ(messages(), std::vector<std::string>{});
  EXPECT_GT(st().checked.ka, 0.0f);
  QTest::keyClick(&w, Qt::Key_F9);
  wait_until_idle();
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_TRUE(st().solution.converged);
}

TEST_F(HelpAndKeys, AboutNamesTheVersionAndTheLicence) {
  TForm_QZ1& w = main_window();
  bool found = false;
  for (QAction* a : w.menuBar()->actions())
    if (a->text() == "ヘルプ") found = a->menu() && a->menu()->actions().contains(w.about1);
  EXPECT_TRUE(found) << "QZ1について sits in the Help menu";
  trigger(w.about1);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find(std::string("QZ1 ") + QZ1_VERSION), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find("MIT"), std::string::npos) << messages()[0];
}

// The source tree stands in for an installed documentation folder.
TEST_F(HelpAndKeys, TheDocumentationStartPageIsFound) {
  const std::string file = documentation_file({std::string(QZ1_SOURCE_DATA_DIR) + "/.."});
  ASSERT_FALSE(file.empty());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(file)).isFile()) << file;
  EXPECT_EQ(QFileInfo(QString::fromStdString(file)).fileName(), "README.md");
  EXPECT_EQ(main_window().docs1->shortcut(), QKeySequence(QKeySequence::HelpContents));
}

}  // namespace
}  // namespace qz1::ui::test
