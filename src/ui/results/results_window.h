// The results window: shows the drawing its display mode selects and holds
// the contour settings that the contour drawing uses.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "indicators/heat_field.h"
#include "indicators/mesh_converged.h"
#include "model/results_stamp.h"
#include "render/model_figure.h"
#include "render/results_page.h"

class QComboBox;
class QLabel;
class QMenu;
class QScrollBar;
class QWheelEvent;
class QMouseEvent;
class QContextMenuEvent;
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
  ~TForm_output() override;

  // ---- fields ----
  int32_t contour_pen_width = 1;  // pen width of the contour lines
  int32_t disp_mode = 0;          // 0 nothing, 6 results page, 7 model view
  float tem_low = 0.0f;           // lower end of the contour range (deg C)
  float tem_high = 20.0f;         // upper end of the contour range (deg C)
  double contour_step = 2.0;      // contour interval (deg C)
  int32_t label_skip = 1;         // unlabelled contour lines between two labelled ones
  // How the colour maps are drawn (the settings window sets them).
  ColourScale colour_scale = ColourScale::Viridis;
  bool isotherms_on_map = true;
  bool flux_arrows = true;

  // 表示: what the results page's lower drawing shows, the contour lines
  // (as the page has always been), the colour temperature map or the
  // heat-flux map. Left of Button2.
  QComboBox* ViewBox;
  ResultsView view() const;
  void set_view(ResultsView v);

  // データ出力: saves the temperature and heat-flux field of the results as
  // CSV or VTK (a menu of the two), left of ViewBox. Results that no longer
  // match their model are saved only when the user answers はい to
  // kStaleSaveQuestion.
  QPushButton* ExportButton;
  QMenu* ExportMenu;
  // Asks for the file name (the filter of `vtk`) and writes the field;
  // returns the path written, or nothing when cancelled or refused.
  std::optional<std::string> export_field(bool vtk);

  // The probe points clicked on the drawing (in metres, labelled P1, P2, …):
  // they are drawn and printed with the page until cleared.
  const std::vector<ProbeMark>& probes() const { return probes_; }
  // Adds a probe at the window pixel (x, y) when it lies on the wall of the
  // page's lower drawing; returns whether one was added.
  bool add_probe_at(int x, int y);
  void clear_probes();
  // The readout of the pointer at the window pixel (x, y): the point in
  // metres and the temperature and |q| there, or empty off the drawing.
  std::string pointer_readout(int x, int y);
  // What the status line shows while the pointer is over the drawing.
  const std::string& pointer_text() const { return pointer_text_; }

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
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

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
  // The field of the results shown, computed again when they change.
  const HeatField& field();
  // The figure placement of the page's lower drawing in window pixels, for
  // the pointer (scrolling included); invalid when no results are shown.
  FigurePlacement drawing_placement();
  void set_pointer_text(const std::string& text);
  std::string status_text_;
  std::string pointer_text_;
  ResultsChanges shown_changes_;
  std::vector<ProbeMark> probes_;
  HeatField field_;
  uint64_t field_key_ = 0;
  // The application's focus changes redraw the stale marks; the connection
  // goes before the window does (QWidget's own destructor still moves the
  // focus, when this object is no longer a TForm_output).
  QMetaObject::Connection focus_connection_;
  bool field_known_ = false;
  int page_th_ = 0;  // the text height the page was last laid out with
};

// The status of a calculation that converged: the heat-balance error against
// its criterion and the solver that ran (st.solution.solver_used), then with a
// refinement study the last factor, the change of
// the flow against the study's tolerance (a fraction) and the extrapolated
// flow, or without one the factor when it is above 1.
std::string calculation_status_text(const ModelState& st, const RefinementStudy* study, double tolerance);

// The error bars' line of the status: while the study runs, the step it is
// at; after it, K and ψ (the method's lengths) of the converged meshes with
// their uncertainties and the declared ψ, or why there are none.
struct ErrorBarStatus {
  bool running = false;
  int refine = 0;                       // the step being solved (running)
  const MeshConverged* bars = nullptr;  // the finished study
};
std::string error_bar_status_text(const ErrorBarStatus& s);

extern TForm_output* Form_output;

}  // namespace qz1::ui
