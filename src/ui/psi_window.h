// The ψ and surface-condensation window: L2D and the linear thermal
// transmittance ψ of the last thermal-bridge calculation for each way of
// taking the wall lengths, the dew point, the mould threshold and the
// temperature factors of the indoor air, and a surface check that solves the
// model once more with its own indoor surface resistance. The model figure
// marks the coldest indoor surface point.
//
// The window is not one of the nine windows of the window set: it is made the
// first time it is asked for, as a tool window of the main window, and goes
// with the main window.
#pragma once

#include <QWidget>

#include "indicators/condensation.h"
#include "indicators/psi.h"
#include "ui/error_bar_job.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qz1::ui {

struct AppContext;

// The model figure with the coldest indoor surface point marked on it.
class PsiFigure : public QWidget {
 public:
  explicit PsiFigure(AppContext& ctx, QWidget* parent);

  // The point to mark (found = false: no mark) and the resistance it was
  // found with (0: the model's own resistances).
  void set_point(const SurfacePoint& p, double rsi);

  // Where the mark is drawn, in the figure's pixels; false when there is no
  // mark (no point, or no model to draw).
  bool marker_position(QPoint& at) const;
  // The box of the temperature label; empty when there is no mark.
  QRect label_box() const { return label_box_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AppContext& ctx_;
  SurfacePoint point_;
  double rsi_ = 0;
  QRect label_box_;
};

// The table's columns: the convention, its elements, ΣU·l, ψ of the
// calculation's mesh, then the error bars' mesh-converged ψ with its
// uncertainty and the declared ψ.
inline constexpr int kPsiColumns = 6;

class PsiWindow : public QWidget {
 public:
  PsiWindow(AppContext& ctx, QWidget* parent);

  // Re-reads the calculation and shows it, with the check that belongs to it.
  void refresh();
  // Forgets the check: a new calculation or another model has come.
  void clear_check();

  // 結露判定: reads the humidity and the check resistance and starts the
  // model's calculation with that resistance off the GUI thread; the verdict
  // is shown when it comes back. A refused input changes nothing that is
  // shown. While the check runs, the button (中止) and Esc stop it.
  void CheckClick();
  bool check_running() const { return check_running_; }

  // What is shown: the figures of the calculation and the check, if any.
  const PsiResult& psi() const { return psi_; }
  const CondensationResult& condensation() const { return cond_; }
  bool has_check() const { return has_check_; }

  // ---- controls ----
  QLabel* l2d_label;
  QLabel* temperature_label;
  QTableWidget* psi_table;
  QLabel* rh_label;
  QLineEdit* rh_edit;  // objectName "rh", the focus target of its message
  QLabel* rsi_label;
  QComboBox* rsi_combo;  // its editor is named "rsi", the focus target of its message
  QPushButton* check_button;
  QLabel* dew_label;
  QLabel* mould_label;
  QLabel* f_min_label;
  QLabel* model_point_label;
  QLabel* check_point_label;
  QLabel* verdict_label;
  PsiFigure* figure;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fill_table();
  std::string converged_psi_text(int convention) const;
  std::string declared_psi_text(int convention) const;
  void fit_table_height();
  void show_condensation();
  // The check that came back from the worker, with the humidity it was
  // asked with.
  void take_check(const SurfaceCheck& check, double rh);

  AppContext& ctx_;
  PsiResult psi_;
  CondensationResult cond_;
  // The check of the current calculation and the inputs it was made with.
  bool has_check_ = false;
  SurfaceCheck check_;
  // The error bars of the check's surface figures, computed off the GUI
  // thread after the check (last, so that it ends before the check goes).
  bool check_bars_running_ = false;
  bool check_running_ = false;  // the check's calculation runs
  double rh_ = kDefaultRelativeHumidity;
  float check_t_in_ = 0, check_t_out_ = 0;
  ErrorBarJob check_bar_job_;
};

// True when a converged thermal-bridge calculation is there to be shown: the
// results commands of the main window are enabled and the solution exists.
bool psi_results_available(const AppContext& ctx);

// Shows, raises and activates the window, making it the first time with the
// main window as its parent. Without results it throws UserError with
// kCheckNoResultsMessage and opens nothing.
void show_psi_window(AppContext& ctx);

// The window when it has been made, else nullptr.
PsiWindow* psi_window();

// The main window calls this when the model is replaced (New, Open), checked
// again, or its average transmittance recomputed: the check made so far is
// dropped, and the window shows ψ only while the inputs still match the
// stamp of the results.
void psi_model_changed();

}  // namespace qz1::ui
