// The desktop's own dialog service: Qt's dialogs in Japanese with the
// program's translation installed, Qt's own file dialog, and the yes/no/cancel
// question with its Japanese buttons and its answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <optional>
#include <string>

#include "ui/dialogs.h"

namespace qz1::ui::test {
namespace {

// Qt's Japanese translation for the length of one test.
class JapaneseDialogs : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body but still run TearDown(), which
  // therefore has to cope with a null translator.
  void SetUp() override {
    translator_ = install_japanese_qt_translation(*qApp);
    ASSERT_NE(translator_, nullptr) << "qtbase_ja.qm is not in Qt's translations folder (qt6-translations-l10n)";
  }
  void TearDown() override {
    if (!translator_) return;
    // The translator is installed on the application, which outlives the test; left in place, it
    // would change the texts that later tests in the process see.
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }

  // Runs `inspect` on the modal dialog that `open` brings up, as soon as it is
  // shown.
  static void when_shown(const std::function<void(QWidget*)>& inspect) {
    // The dialog call blocks in its own event loop, so this must be called before it; the zero
    // timer then fires inside that loop. The function is copied into the lambda because
    // when_shown() has returned by then. What it captures by reference must live until the dialog
    // call returns, and it must close the dialog, or that call never does.
    QTimer::singleShot(0, [inspect] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) {
        ADD_FAILURE() << "no dialog came up";
        return;
      }
      inspect(modal);
    });
  }

  // Hidden buttons and those with only an icon are left out, so the list holds just the texts a
  // user can read.
  static QStringList button_texts(QWidget* dialog) {
    QStringList texts;
    for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
      if (b->isVisible() && !b->text().isEmpty()) texts << b->text();
    return texts;
  }

  QTranslator* translator_ = nullptr;
};

TEST_F(JapaneseDialogs, StandardButtonsAreJapanese) {
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Save | QMessageBox::Open);
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString("キャンセル"));
  // Only the start is compared, since a mnemonic such as "(&S)" may follow the word.
  EXPECT_TRUE(box.button(QMessageBox::Save)->text().startsWith(QString("保存")))
      << box.button(QMessageBox::Save)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::Open)->text().startsWith(QString("開く")))
      << box.button(QMessageBox::Open)->text().toStdString();
}

TEST_F(JapaneseDialogs, FileDialogsAreQtsOwnInJapanese) {
  QtDialogService service;
  FileRequest request;
  request.filter = "QZ1_Model files (*.qz1)|*.qz1";
  request.default_ext = "qz1";
  request.confirm_overwrite = true;
  // Collected while the dialog is up and checked after it has closed. The defaults are the failing
  // values, so a dialog that never came up fails the checks below.
  struct Seen {
    bool file_dialog = false;
    bool own_widgets = false;
    QStringList buttons;
    QStringList labels;
  };
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "save" : "open");
    Seen seen;
    when_shown([&seen](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      seen.file_dialog = dialog != nullptr;
      if (!dialog) {
        // Even a wrong dialog has to be closed, or the service call below would not return.
        modal->close();
        return;
      }
      // Qt's own widgets are also what lets findChildren() reach the buttons and labels; a native
      // dialog would not offer them.
      seen.own_widgets = dialog->testOption(QFileDialog::DontUseNativeDialog);
      seen.buttons = button_texts(dialog);
      for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty()) seen.labels << l->text();
      dialog->reject();
    });
    // Blocks until the lambda above rejects the dialog, so `seen` is filled when the call returns.
    std::optional<std::string> path = save ? service.save_file(nullptr, request) : service.open_file(nullptr, request);
    EXPECT_FALSE(path.has_value()) << "the dialog was cancelled";
    ASSERT_TRUE(seen.file_dialog);
    EXPECT_TRUE(seen.own_widgets) << "the same dialog on every desktop";
    EXPECT_TRUE(seen.buttons.contains(QString("キャンセル"))) << seen.buttons.join(", ").toStdString();
    // The accept button with its mnemonic: "開く(&O)", "保存(&S)".
    EXPECT_EQ(seen.buttons.filter(QRegularExpression(save ? "^保存" : "^開く")).size(), 1)
        << seen.buttons.join(", ").toStdString();
    // The labels of the name and type fields: no English left.
    ASSERT_FALSE(seen.labels.isEmpty());
    // Qt's English labels for the name and the type both contain this word, so one search finds
    // either left untranslated.
    for (const QString& l : seen.labels) EXPECT_FALSE(l.contains("File")) << l.toStdString();
  }
}

struct QuestionCase {
  const char* name;
  // Answers the box the way a user does.
  std::function<void(QMessageBox*)> answer;
  Reply expected;
};

// Gives null when no button has exactly this text; a mnemonic in the text would also prevent the
// match. The answers in kQuestionCases use the result unchecked, so the test looks for all three
// buttons before it calls them.
QAbstractButton* button_with_text(QMessageBox* box, const char* text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == QString::fromUtf8(text)) return b;
  return nullptr;
}

// The two key cases press no button directly: they hold Escape to the meaning of キャンセル and Return
// to that of はい.
const QuestionCase kQuestionCases[] = {
    {"yes", [](QMessageBox* b) { button_with_text(b, "はい")->click(); }, Reply::Yes},
    {"no", [](QMessageBox* b) { button_with_text(b, "いいえ")->click(); }, Reply::No},
    {"cancel", [](QMessageBox* b) { button_with_text(b, "キャンセル")->click(); }, Reply::Cancel},
    {"escape", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, Reply::Cancel},
    {"return_takes_yes", [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, Reply::Yes},
};

class Question : public JapaneseDialogs, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Question, ShowsTheTextWithJapaneseButtonsAndGivesTheAnswer) {
  const QuestionCase& c = GetParam();
  QStringList buttons;
  QString text;
  QString title;
  when_shown([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      ADD_FAILURE() << "not a message box";
      modal->close();
      return;
    }
    for (QAbstractButton* b : box->buttons()) buttons << b->text();
    text = box->text();
    title = box->windowTitle();
    // With a button missing, an answer could call click() on null. Rejecting the box instead lets
    // question() return, and the comparison of the button texts then reports what was wrong.
    if (!button_with_text(box, "はい") || !button_with_text(box, "いいえ") || !button_with_text(box, "キャンセル")) {
      box->reject();
      return;
    }
    c.answer(box);
  });
  QtDialogService service;
  const Reply reply = service.question(nullptr, "モデルが変更されています。保存しますか？");
  EXPECT_EQ(reply, c.expected);
  // Both lists are sorted because the test is about which buttons there are, not about their
  // order.
  buttons.sort();
  QStringList expected = {"はい", "いいえ", "キャンセル"};
  expected.sort();
  EXPECT_EQ(buttons, expected);
  EXPECT_EQ(text.toStdString(), "モデルが変更されています。保存しますか？");
  EXPECT_EQ(title.toStdString(), "QZ1 for Windows");
}

INSTANTIATE_TEST_SUITE_P(Answers, Question, ::testing::ValuesIn(kQuestionCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace qz1::ui::test
