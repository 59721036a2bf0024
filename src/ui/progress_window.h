// The calculation status window: a progress bar that the solver moves, the
// calculation log, which keeps the logs of every calculation since start, and
// the 中止 button (and Esc) that stops the calculation running.
#pragma once

#include <QDialog>
#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qz1::ui {

struct AppContext;

class TForm_cg : public QDialog {
  Q_OBJECT
 public:
  explicit TForm_cg(AppContext& ctx);

  // Shows the window before a calculation, above the main window, and lets
  // it appear on screen.
  void show_for_calculation();

  // Moves the bar (0..100) and paints it at once.
  void set_progress(int position);

  // Appends one line to the log and paints it at once.
  void append_log(const std::string& line);

  // A step of the automatic mesh refinement begins: a log line
  // "メッシュ細分割 r = 2 の計算" and the label "細分割 r = 2", with the bar
  // moved right of the longer label.
  void show_refinement_step(int refine);
  // Puts the label "収束状況" and the bar back where they are outside the
  // automatic refinement.
  void end_refinement_steps();

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPlainTextEdit* Memo1;
  // 中止: enabled while a calculation runs; stops it (Esc does too; without
  // a calculation Esc closes the window).
  QPushButton* CancelButton;

 protected:
  void reject() override;

 private:
  AppContext& ctx_;
  // Paints `part` at once, or the whole window while it has not yet been
  // painted whole since it was shown on screen.
  void paint_now(QWidget* part = nullptr);

  bool painted_ = false;
};

extern TForm_cg* Form_cg;

}  // namespace qz1::ui
