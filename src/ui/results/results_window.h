// The results window: shows the drawing its display mode selects and holds
// the contour settings that the contour drawing uses.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "model/results_stamp.h"

class QLabel;
class QScrollBar;
class QWheelEvent;
class QPushButton;

namespace qz1 {
struct ModelState;
struct RefinementStudy;
}  // namespace qz1

namespace qz1::ui {

struct AppContext;
struct ResultsSettings;

class TForm_output : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_output(AppContext& ctx);

  // ---- fields ----
  int32_t contour_pen_width = 1;  // pen width of the contour lines
  int32_t disp_mode = 0;          // 0 nothing, 6 results page, 7 model view
  float tem_low = 0.0f;           // lower end of the contour range (deg C)
  float tem_high = 20.0f;         // upper end of the contour range (deg C)
  double contour_step = 2.0;      // contour interval (deg C)
  int32_t label_skip = 1;         // unlabelled contour lines between two labelled ones

  // 印刷: prints the current mode; mode 0 prints nothing and asks nothing.
  // Results that no longer match their model (mode 6) are printed only when
  // the user answers はい to kStalePrintQuestion, asked before the print
  // dialog.
  void Button1Click();

  // Puts a (w + 8) × (h + 8) bitmap of the model figure, drawn in `colour`
  // (0xRRGGBB), on the clipboard, replacing its content.
  void copyModelFigureToClipboard(int w, int h, uint32_t colour);

  QPushButton* Button1;
  // ψ・結露判定: opens the ψ and condensation window, left of Button1.
  QPushButton* Button2;

  // The accuracy of the calculation shown and its solver, in one or two
  // lines in the buttons' row, under the left half of the page drawing
  // (empty before a calculation and after one that failed). Each line is cut
  // with "…" when it does not fit; the tool tip holds it whole. When the
  // results page shows results that no longer match their model, the first
  // line says what changed since ("計算の後で変更：モデル、温度条件") and the
  // status of the old calculation follows greyed.
  QLabel* StatusLabel;
  void set_calculation_status(const std::string& text);
  const std::string& calculation_status() const { return status_text_; }

  // The changes the results page was last drawn with (none unless mode 6
  // showed results that no longer match their model).
  const ResultsChanges& shown_changes() const { return shown_changes_; }
  // Repaints when shown, so that the marks follow a change made elsewhere
  // (every command calls it, and so does every move of the focus).
  void refresh_marks();

  // The page's scroll bar at the right edge, above the buttons' row: shown
  // while the lines of the page (mode 6 or 7) run past the window's bottom
  // edge, hidden again when they fit.
  QScrollBar* PageScroll;

  // The contour settings as the drawings take them.
  ResultsSettings settings() const;

  // Smallest outer size the window keeps.
  static constexpr int kMinOuterWidth = 640;
  static constexpr int kMinOuterHeight = 480;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

  AppContext& ctx_;

 private:
  void lay_out_status();
  // The height the page shows above the buttons' row.
  int page_room() const;
  // Shows, sets or hides the scroll bar for a page whose text ran down to
  // `text_bottom`.
  void fit_page_scroll(int text_bottom);
  // The changes of the inputs the current mode is to be drawn with.
  ResultsChanges changes_to_mark() const;
  std::string status_text_;
  ResultsChanges shown_changes_;
};

// The status of a calculation that converged: the heat-balance error against
// its criterion and the solver that ran (st.solver_used), then with a
// refinement study the last factor, the change of
// the flow against the study's tolerance (a fraction) and the extrapolated
// flow, or without one the factor when it is above 1.
std::string calculation_status_text(const ModelState& st, const RefinementStudy* study, double tolerance);

extern TForm_output* Form_output;

}  // namespace qz1::ui
