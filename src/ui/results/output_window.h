// The results window: shows the drawing its display mode selects and holds
// the contour settings that the contour drawing uses.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class QLabel;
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
  // with "…" when it does not fit; the tool tip holds it whole.
  QLabel* StatusLabel;
  void set_calculation_status(const std::string& text);
  const std::string& calculation_status() const { return status_text_; }

  // The contour settings as the drawings take them.
  ResultsSettings settings() const;

  // Smallest outer size the window keeps.
  static constexpr int kMinOuterWidth = 640;
  static constexpr int kMinOuterHeight = 480;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  AppContext& ctx_;

 private:
  void lay_out_status();
  std::string status_text_;
};

// The status of a calculation that converged: the heat-balance error against
// its criterion and the solver that ran (st.solver_used), then with a
// refinement study the last factor, the change of
// the flow against the study's tolerance (a fraction) and the extrapolated
// flow, or without one the factor when it is above 1.
std::string calculation_status_text(const ModelState& st, const RefinementStudy* study, double tolerance);

extern TForm_output* Form_output;

}  // namespace qz1::ui
