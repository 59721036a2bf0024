#include "ui/psi_window.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "model/errors.h"
#include "render/canvas.h"
#include "render/fonts.h"
#include "render/model_figure.h"
#include "solver/calculate.h"
#include "text/convert.h"
#include "text/format.h"
#include "ui/app_context.h"
#include "ui/main_window.h"
#include "ui/results/results_window.h"
#include "ui/results/stale_results.h"

namespace qz1::ui {

namespace {

constexpr int kControlFont = 12;
constexpr int kFigureFont = 13;
constexpr int kFigureMargin = 10;
constexpr int kMarkerRadius = 6;
constexpr Rgb kMarkerColour = 0xE00000;

const char* const kTitle = "ψ・結露判定";
const char* const kNotCheckedText = "判定： 未判定（「結露判定」を押してください）";
const char* const kStaleTemperaturesText = "温度条件が計算の後で変更されています。熱橋係数の計算をやり直してください。";
const char* const kStaleModelText =
    "モデルまたは計算条件が計算の後で変更されています。熱橋係数の計算をやり直してください。";
const char* const kNoSurfacePointText = "室内側の表面の点が見つかりません";
const char* const kCheckFailedText = "結露判定の計算に失敗しました。";

// The one window, made on first use. It is a child of the main window, so it
// goes with it; the guard becomes null then.
QPointer<PsiWindow> g_window;

QString q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string f4(double v) {
  return format_pattern(v, "#0.0000");
}

// A difference with its sign always written: "+1.2", "−0.4" (minus sign).
std::string signed_1(double v) {
  // The sign is decided after rounding, so a tiny negative number does not read as minus zero:
  // -0.04 gives the digits 0.0 and is shown as +0.0, while -0.44 is shown as −0.4.
  const std::string digits = format_pattern(std::fabs(v), "#0.0");
  const bool negative = v < 0 && digits != "0.0";
  return (negative ? "\u2212" : "+") + digits;
}

// The texts a ψ convention shows.
std::string elements_text(const PsiConvention& c) {
  // Elements are joined with semicolons, each as its name followed by, for example, U=0.5000 ×
  // l=1.2000 m. No elements give an empty text.
  std::string s;
  for (const PsiElement& e : c.elements) {
    if (!s.empty()) s += "; ";
    s += e.name_ja + " U=" + f4(e.u) + " × l=" + f4(e.length) + " m";
  }
  return s;
}

// Why ψ is not available, in the words of the window.
std::string psi_unavailable_text(const PsiResult& r) {
  // The reasons are matched by their exact wording, so a reworded reason in the ψ calculation must
  // be changed here too. Any reason not listed falls through to the last text, the one about a
  // wall length of zero.
  if (r.reason == "no converged calculation") return kCheckNoResultsMessage;
  if (r.reason == "the indoor and outdoor temperatures are equal") return kCheckEqualTemperaturesMessage;
  if (r.reason == "no checked model") return "モデルのチェックが済んでいないため、ψを計算できません。";
  if (r.reason == "the wall type cannot be computed") return "この壁の種類ではψを計算できません。";
  return "壁の一般部の長さが0のため、ψを計算できません。";
}

// A text field's number; a text that is no number names itself and the field
// gets the focus.
double field_number(const QString& text, const char* focus) {
  try {
    // Only a failed conversion is turned into a UserError here; the range of the number is tested
    // later by check_condensation_input.
    return str_to_float(text.toStdString());
  } catch (const ConversionError& e) {
    throw UserError(e.what(), Focus{focus});
  }
}

// The check button's caption, and its caption while the check runs (it
// stops the check then).
const char* const kCheckText = "結露判定";
const char* const kStopCheckText = "中止";

// Why the results in the state no longer belong to the inputs they were
// computed from (the stamp of the last calculation), or nullptr.
const char* stale_results_text(const AppContext& ctx) {
  // The message about temperatures is chosen when they are the sole change. If a section or the
  // mesh changed as well, the more general message about the model is used.
  const ResultsChanges c = current_results_changes(ctx);
  if (!c.any()) return nullptr;
  if (c.temperatures && !c.sections() && !c.mesh) return kStaleTemperaturesText;
  return kStaleModelText;
}

bool results_stale(const AppContext& ctx) {
  return stale_results_text(ctx) != nullptr;
}

}  // namespace

// ---- figure ---------------------------------------------------------------------

PsiFigure::PsiFigure(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
  setObjectName("psi_figure");
  setMinimumSize(360, 300);
  // Qt does not clear the background before painting with this attribute, so paintEvent has to
  // cover the whole widget itself; its first white rectangle does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// An rsi of 0 means that the point comes from the model's own surface resistances; the caption is
// worded accordingly.
void PsiFigure::set_point(const SurfacePoint& p, double rsi) {
  point_ = p;
  rsi_ = rsi;
  update();
}

namespace {

// The caption under the figure takes one text line and a margin.
int caption_height(const QWidget& w) {
  return QFontMetrics(w.font()).height() + kFigureMargin;
}

Box figure_box(const QWidget& w) {
  return Box{kFigureMargin, kFigureMargin, w.width() - 2 * kFigureMargin,
             w.height() - 2 * kFigureMargin - caption_height(w)};
}

}  // namespace

// Turns the point's model coordinates into widget pixels with the same placement the cells are
// drawn with. The model's y runs upwards and the widget's downwards: with y0 = 10, 100 pixels per
// metre and H = 3, a point at y = 1 lands at 10 + 100 * 2 = 210. On false, the output argument is
// left unchanged.
bool PsiFigure::marker_position(QPoint& at) const {
  const ModelState& st = ctx_.st;
  if (!point_.found || !model_drawable(st)) return false;
  const FigurePlacement pl = figurePlacement(st, figure_box(*this));
  if (!pl.valid()) return false;
  // x from the model's left edge, y from its bottom edge, in metres.
  at = QPoint(rounded(static_cast<float>(pl.x0 + pl.s * point_.x)),
              rounded(static_cast<float>(pl.y0 + pl.s * (pl.H - point_.y))));
  return true;
}

void PsiFigure::paintEvent(QPaintEvent*) {
  Canvas c(*this);
  c.set_pen_colour(kWhite);
  c.set_brush_colour(kWhite);
  c.rectangle(0, 0, width(), height());
  label_box_ = QRect();

  const ModelState& st = ctx_.st;
  const Box box = figure_box(*this);
  if (!model_drawable(st) || box.w <= 0 || box.h <= 0) return;
  fillCells(c, st, box);
  drawMaterialBoundaries(c, st, box, kBlack);

  CanvasFont font;
  font.height = -kFigureFont;
  c.set_font(font);
  QPoint at;
  if (!marker_position(at)) return;

  // The mark: a circle with a cross through it.
  QPainter& p = c.painter();
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor::fromRgb(kMarkerColour), 2));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(at, kMarkerRadius, kMarkerRadius);
  const int arm = kMarkerRadius + 4;
  p.drawLine(at.x() - arm, at.y(), at.x() + arm, at.y());
  p.drawLine(at.x(), at.y() - arm, at.x(), at.y() + arm);
  p.restore();

  // The temperature in a box beside the mark, kept inside the figure: right
  // of and above the mark where it fits, else on the other side.
  const std::string text = format_pattern(point_.temperature, "#0.00") + " ℃";
  const int pad = 3;
  const int tw = c.text_width(text) + 2 * pad;
  const int th = c.text_height(text) + 2 * pad;
  const int gap = arm + 4;
  int lx = at.x() + gap;
  if (lx + tw > width() - 1) lx = at.x() - gap - tw;
  int ly = at.y() - gap - th;
  if (ly < 0) ly = at.y() + gap;
  lx = std::clamp(lx, 0, std::max(0, width() - tw - 1));
  ly = std::clamp(ly, 0, std::max(0, height() - caption_height(*this) - th - 1));
  c.set_pen_colour(kMarkerColour);
  c.set_pen_width(1);
  c.set_brush_colour(kWhite);
  c.rectangle(lx, ly, lx + tw, ly + th);
  c.set_font_colour(kMarkerColour);
  c.text_out(lx + pad, ly + pad, text);
  label_box_ = QRect(lx, ly, tw, th);

  // What the mark is, under the figure.
  const std::string caption = rsi_ > 0 ? "⊕ 室内表面の最低温度点（Rsi = " + float_to_str(rsi_) + " ㎡K/W）"
                                       : std::string("⊕ 室内表面の最低温度点（モデルの表面熱抵抗）");
  c.set_font_colour(kBlack);
  c.set_brush_colour(kWhite);
  c.text_out(kFigureMargin, height() - caption_height(*this) + kFigureMargin / 2, caption);
}

// ---- window ---------------------------------------------------------------------

PsiWindow::PsiWindow(AppContext& ctx, QWidget* parent) : QWidget(parent, Qt::Tool), ctx_(ctx) {
  setObjectName("Form_psi");
  setWindowTitle(QString::fromUtf8(kTitle));
  setFont(ui_font(kControlFont));
  QFont big = ui_font(kFigureFont);

  auto label = [this, &big](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    l->setFont(big);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  l2d_label = label("l2d_label");
  temperature_label = label("temperature_label");

  psi_table = new QTableWidget(0, kPsiColumns, this);
  psi_table->setObjectName("psi_table");
  psi_table->setHorizontalHeaderLabels({"長さの取り方", "壁の要素（U [W/(㎡K)] × l）", "ΣU·l [W/(m·K)]", "ψ [W/(m·K)]",
                                        "メッシュ収束値 ψ [W/(m·K)]", "申告値 ψ"});
  psi_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  psi_table->setSelectionMode(QAbstractItemView::NoSelection);
  psi_table->setFocusPolicy(Qt::NoFocus);
  psi_table->setWordWrap(false);
  psi_table->setTextElideMode(Qt::ElideNone);
  psi_table->verticalHeader()->setVisible(false);
  psi_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  psi_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  psi_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  psi_table->horizontalHeader()->setStretchLastSection(false);

  rh_label = new QLabel("室内相対湿度 [%]", this);
  rh_label->setObjectName("rh_label");
  rh_edit = new QLineEdit(this);
  rh_edit->setObjectName("rh");
  rh_edit->setText(q(float_to_str(kDefaultRelativeHumidity)));
  rh_edit->setFixedWidth(80);
  rh_label->setBuddy(rh_edit);

  rsi_label = new QLabel("結露判定用の室内表面熱抵抗 Rsi [㎡K/W]", this);
  rsi_label->setObjectName("rsi_label");
  rsi_combo = new QComboBox(this);
  rsi_combo->setObjectName("rsi_combo");
  rsi_combo->setEditable(true);
  rsi_combo->setInsertPolicy(QComboBox::NoInsert);
  rsi_combo->addItems({"0.25", "0.13"});
  rsi_combo->setCurrentIndex(0);
  rsi_combo->lineEdit()->setObjectName("rsi");
  // A resistance is taken as typed: completing "0" to "0.25" from the list
  // would turn a typed 0 into a valid value behind the user's back.
  rsi_combo->setCompleter(nullptr);
  rsi_combo->setFixedWidth(80);
  rsi_label->setBuddy(rsi_combo);

  check_button = new QPushButton(kCheckText, this);
  check_button->setObjectName("check_button");
  check_button->setMinimumSize(96, 30);
  // While the check runs the button stops it.
  connect(check_button, &QPushButton::clicked, this, [this] {
    if (check_running_)
      ctx_.doc.cancel_calculation();
    else
      CheckClick();
  });
  // Return in a field runs the check, as the button does.
  connect(rh_edit, &QLineEdit::returnPressed, this, [this] { CheckClick(); });
  connect(rsi_combo->lineEdit(), &QLineEdit::returnPressed, this, [this] { CheckClick(); });
  auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(stop, &QShortcut::activated, this, [this] {
    if (check_running_) ctx_.doc.cancel_calculation();
  });

  dew_label = label("dew_label");
  mould_label = label("mould_label");
  f_min_label = label("f_min_label");
  model_point_label = label("model_point_label");
  check_point_label = label("check_point_label");
  verdict_label = label("verdict_label");
  QFont bold = big;
  bold.setBold(true);
  verdict_label->setFont(bold);
  verdict_label->setWordWrap(true);

  figure = new PsiFigure(ctx_, this);

  // Layout: the two headline lines and the table across the window; below,
  // the inputs and the figures on the left and the model figure on the right.
  auto* inputs = new QGridLayout;
  inputs->setHorizontalSpacing(10);
  inputs->addWidget(rh_label, 0, 0);
  inputs->addWidget(rh_edit, 0, 1);
  inputs->addWidget(rsi_label, 1, 0);
  inputs->addWidget(rsi_combo, 1, 1);
  inputs->addWidget(check_button, 0, 2, 2, 1, Qt::AlignVCenter);
  inputs->setColumnStretch(3, 1);

  auto* left = new QVBoxLayout;
  left->addLayout(inputs);
  left->addSpacing(12);
  for (QLabel* l : {dew_label, mould_label, f_min_label, model_point_label, check_point_label, verdict_label})
    left->addWidget(l);
  left->addStretch(1);

  auto* lower = new QHBoxLayout;
  lower->addLayout(left, 0);
  lower->addWidget(figure, 1);

  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(12, 10, 12, 12);
  main->addWidget(l2d_label);
  main->addWidget(temperature_label);
  main->addSpacing(4);
  main->addWidget(psi_table);
  main->addSpacing(6);
  main->addLayout(lower, 1);

  resize(980, 640);

  // The window follows the document: a hidden window is refreshed when it is
  // shown again; new results drop the check, which belonged to the ones
  // before.
  connect(&ctx_.doc, &Document::modelChanged, this, [this] {
    if (isVisible()) refresh();
  });
  connect(&ctx_.doc, &Document::errorBarsChanged, this, [this] {
    if (isVisible()) refresh();
  });
  connect(&ctx_.doc, &Document::resultsChanged, this, [this] {
    clear_check();
    refresh();
  });
  connect(&ctx_.doc, &Document::calculationStarted, this, [this] { refresh(); });
  connect(&ctx_.doc, &Document::calculationFinished, this, [this](bool) {
    check_running_ = false;
    refresh();
  });
  refresh();
}

void PsiWindow::clear_check() {
  check_bar_job_.cancel();
  check_bars_running_ = false;
  has_check_ = false;
  check_ = SurfaceCheck{};
}

void PsiWindow::refresh() {
  const ModelState& st = ctx_.st;
  const bool results = psi_results_available(ctx_);
  const bool stale = results && results_stale(ctx_);
  // A check made at other temperatures than the ones set now no longer holds.
  if (has_check_ && (st.input.t_in != check_t_in_ || st.input.t_out != check_t_out_)) clear_check();

  psi_ = results && !stale ? compute_psi(st) : PsiResult{};
  if (!results) {
    l2d_label->setText(QString::fromUtf8(kCheckNoResultsMessage));
  } else if (stale) {
    l2d_label->setText(QString::fromUtf8(stale_results_text(ctx_)));
  } else if (!psi_.available) {
    l2d_label->setText(q(psi_unavailable_text(psi_)));
  } else {
    l2d_label->setText(q("二次元熱流の結合係数 L2D = " + f4(psi_.l2d) + " W/(m·K)"));
  }
  temperature_label->setText(q("温度条件 室内 θi = " + format_pattern(st.input.t_in, "#0.0") +
                               "℃  室外 θe = " + format_pattern(st.input.t_out, "#0.0") + "℃"));
  fill_table();

  cond_ =
      results && !stale ? evaluate_condensation(st, rh_, has_check_ ? check_ : SurfaceCheck{}) : CondensationResult{};
  // While a calculation runs, the check cannot start; while the check runs,
  // its button stops it.
  check_button->setText(check_running_ ? kStopCheckText : kCheckText);
  check_button->setEnabled(check_running_ || (results && !stale && !ctx_.doc.calculating()));
  show_condensation();
}

std::string PsiWindow::converged_psi_text(int convention) const {
  if (ctx_.error_bars_running) return "計算中…";
  const MeshConverged& m = ctx_.error_bars;
  if (!m.run) return "－";
  const PsiErrorBar& p = m.psi[static_cast<size_t>(convention)];
  if (!p.bar.defined) return "－";
  std::string t = f4(p.bar.estimate.value) + " ± " + format_uncertainty(p.bar.estimate.uncertainty, "#0.0000");
  if (p.bar.estimate.status == GciStatus::not_converged) t += "（未収束）";
  return t;
}

std::string PsiWindow::declared_psi_text(int convention) const {
  const MeshConverged& m = ctx_.error_bars;
  if (ctx_.error_bars_running || !m.run || !m.psi[static_cast<size_t>(convention)].bar.defined) return "－";
  return format_pattern(m.psi[static_cast<size_t>(convention)].declared, "#0.00");
}

void PsiWindow::fill_table() {
  psi_table->clearContents();
  psi_table->setRowCount(psi_.available ? kLengthConventionCount : 0);
  if (psi_.available) {
    for (int k = 0; k < kLengthConventionCount; ++k) {
      const PsiConvention& c = psi_.conventions[static_cast<size_t>(k)];
      const std::string cells[kPsiColumns] = {convention_words_ja(c.convention),
                                              elements_text(c),
                                              f4(c.sum_ul),
                                              f4(c.psi),
                                              converged_psi_text(k),
                                              declared_psi_text(k)};
      for (int col = 0; col < kPsiColumns; ++col) {
        auto* item = new QTableWidgetItem(q(cells[col]));
        if (col >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        psi_table->setItem(k, col, item);
      }
    }
  }
  psi_table->resizeColumnsToContents();
  psi_table->resizeRowsToContents();
  fit_table_height();
}

void PsiWindow::fit_table_height() {
  // Four rows always fit; the scroll bar below is there only when the
  // columns are wider than the table, and then takes its own height.
  int rows = 0;
  // Rows that do not exist are counted at the default height, so the layout below does not jump
  // when ψ becomes unavailable. With a header of 24, four rows of 22 and a frame of 2, the table
  // is 114 high, plus the scroll bar when there is one.
  for (int k = 0; k < kLengthConventionCount; ++k)
    rows += psi_table->rowCount() > k ? psi_table->rowHeight(k) : psi_table->verticalHeader()->defaultSectionSize();
  const int frame = 2 * psi_table->frameWidth();
  const bool scrolls = psi_table->horizontalHeader()->length() + frame > psi_table->width();
  psi_table->setFixedHeight(psi_table->horizontalHeader()->sizeHint().height() + rows + frame +
                            (scrolls ? psi_table->horizontalScrollBar()->sizeHint().height() : 0));
}

// A new width can make the horizontal scroll bar appear or disappear, and the fixed height has to
// follow.
void PsiWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit_table_height();
}

void PsiWindow::show_condensation() {
  const CondensationResult& r = cond_;
  QLabel* figures[] = {dew_label, mould_label, f_min_label, model_point_label, check_point_label};
  for (QLabel* l : figures) l->clear();
  verdict_label->setStyleSheet("");
  if (!r.available) {
    // The temperatures are equal, or there are no results at all.
    verdict_label->setText(psi_results_available(ctx_) && !results_stale(ctx_)
                               ? QString::fromUtf8(kCheckEqualTemperaturesMessage)
                               : QString());
    for (QLabel* l : figures) l->setVisible(false);
    figure->set_point(SurfacePoint{}, 0);
    return;
  }
  for (QLabel* l : figures) l->setVisible(true);

  dew_label->setText(
      q("露点温度 θdp = " + format_pattern(r.dew_point, "#0.0") + " ℃（室内相対湿度 " + float_to_str(r.rh) + " %）"));
  mould_label->setText(q("カビ発生限界温度（表面相対湿度80%） = " + format_pattern(r.mould_threshold, "#0.0") + " ℃"));
  if (r.f_min_defined) f_min_label->setText(q("必要温度差係数 fRsi,min = " + format_pattern(r.f_rsi_min, "#0.000")));
  f_min_label->setVisible(r.f_min_defined);

  auto point_text = [](const std::string& head, const SurfacePoint& p) {
    if (!p.found) return q(head + " " + kNoSurfacePointText);
    return q(head + " θsi,min = " + format_pattern(p.temperature, "#0.00") +
             " ℃  fRsi = " + format_pattern(p.f_rsi, "#0.000"));
  };
  QString model_point = point_text("最低表面温度（モデルの表面熱抵抗）", r.model_point);
  const MeshConverged& bars = ctx_.error_bars;
  if (r.model_point.found && bars.run && bars.theta_si_min.defined)
    model_point += q("  メッシュ収束値 θsi,min = " + format_pattern(bars.theta_si_min.estimate.value, "#0.00") + " ± " +
                     format_uncertainty(bars.theta_si_min.estimate.uncertainty, "#0.00") + " ℃");
  model_point_label->setText(model_point);

  const SurfaceCheck& check = r.check;
  const std::string rsi_head = "最低表面温度（Rsi = " + float_to_str(check.rsi) + "）";
  if (!check.run) {
    check_point_label->setVisible(false);
    verdict_label->setText(QString::fromUtf8(kNotCheckedText));
  } else if (!check.converged) {
    check_point_label->setText(q(rsi_head + " " + kCheckFailedText));
    verdict_label->setText(q(check.failure.empty() ? std::string(kCheckFailedText) : check.failure));
    verdict_label->setStyleSheet("color: #c00000;");
  } else {
    QString check_text = point_text(rsi_head, check.point);
    if (check_bars_running_)
      check_text += q("  メッシュ収束値 計算中…");
    else if (check.point.found && check.bars.run && check.bars.theta_si_min.defined)
      check_text += q("  メッシュ収束値 θsi,min = " + format_pattern(check.bars.theta_si_min.estimate.value, "#0.00") +
                      " ± " + format_uncertainty(check.bars.theta_si_min.estimate.uncertainty, "#0.00") + " ℃");
    check_point_label->setText(check_text);
    if (r.verdict == Verdict::not_checked) {
      verdict_label->setText(
          q(std::string("判定： ") + verdict_words_ja(r.verdict) + "（" + kNoSurfacePointText + "）"));
    } else {
      std::string verdict = std::string("判定： ") + verdict_words_ja(r.verdict) + "（露点との差 " +
                            signed_1(r.margin_dew) + " K、カビ限界との差 " + signed_1(r.margin_mould) + " K）";
      // The verdict of the mesh-converged surface temperature where its bar
      // could change it, or where it differs.
      if (r.verdict_converged != Verdict::not_checked && (r.verdict_converged != r.verdict || !r.verdict_within_bar))
        verdict += std::string("、メッシュ収束値では ") + verdict_words_ja(r.verdict_converged) +
                   (r.verdict_within_bar ? "" : "（不確かさの範囲で判定が変わります）");
      verdict_label->setText(q(verdict));
      if (r.verdict != Verdict::no_condensation) verdict_label->setStyleSheet("color: #c00000;");
    }
  }

  // The check's point when the check found one, else the model's own.
  if (check.run && check.converged && check.point.found)
    figure->set_point(check.point, check.rsi);
  else
    figure->set_point(r.model_point, 0);
}

void PsiWindow::CheckClick() {
  run_handler(ctx_, this, [this] {
    if (ctx_.doc.refuse_while_calculating(ctx_.dialogs, this)) return;
    // Every input is read and tested before anything is solved or replaced,
    // so a refused input leaves the shown check as it was.
    const double rh = field_number(rh_edit->text(), "rh");
    const double rsi = field_number(rsi_combo->currentText(), "rsi");
    check_condensation_input(rh, rsi);
    if (!psi_results_available(ctx_)) throw UserError(kCheckNoResultsMessage);
    // The check solves a copy of the calculated model on a thread of its
    // own; the document is not touched until it comes back.
    auto copy = std::make_shared<ModelState>(working_copy(ctx_.st));
    copy->calc_alloc = true;  // a calculated state, as run_surface_check wants it (it reads no arrays)
    const CoreCallbacks base = ctx_.st.cb;
    auto check = std::make_shared<SurfaceCheck>();
    BackgroundJob::Work work = [this, copy, rsi, rh, base, check](const std::atomic<bool>& cancel,
                                                                  ProgressRelay& relay) -> BackgroundJob::Delivery {
      copy->cb = relay.callbacks(base);
      // The solver looks at the flag once an iteration, through its progress.
      copy->cb.progress = [&cancel, &relay](int position) {
        if (cancel.load(std::memory_order_relaxed)) throw CalcCancelled{};
        relay.progress(position);
      };
      *check = run_surface_check(*copy, rsi);
      copy->cb = CoreCallbacks{};
      return [this, check, rh] { run_handler(ctx_, this, [this, check, rh] { take_check(*check, rh); }); };
    };
    ProgressRelay::Sinks sinks;
    sinks.progress = [this](int position) {
      if (ctx_.st.cb.progress) ctx_.st.cb.progress(position);
    };
    sinks.message = [this](const std::string& text) { ctx_.st.cb.show(text); };
    check_running_ = true;
    ctx_.doc.start_calculation(std::move(work), std::move(sinks), [this](std::exception_ptr e) {
      run_handler(ctx_, this, [e] { std::rethrow_exception(e); });
    });
  });
}

void PsiWindow::take_check(const SurfaceCheck& check, double rh) {
  check_bar_job_.cancel();
  check_ = check;
  rh_ = rh;
  check_t_in_ = ctx_.st.input.t_in;
  check_t_out_ = ctx_.st.input.t_out;
  has_check_ = true;
  check_bars_running_ = false;
  if (ctx_.error_bars_enabled && check.converged) {
    // The check's θsi,min and fRsi on refined meshes, behind the window.
    ErrorBarOptions options;
    options.budget_nodes = ctx_.error_bars_budget;
    check_bars_running_ = true;
    const double rsi = check.rsi;
    check_bar_job_.start(
        ctx_.st, options,
        [this](const MeshConverged& m) {
          check_bars_running_ = false;
          check_.bars = m;
          refresh();
        },
        {},
        [rsi](const ModelState& s, const ErrorBarOptions& o, const std::function<void(int, int)>& on_step) {
          return run_surface_check(s, rsi, &o, on_step).bars;
        });
  }
  refresh();
}

// ---- access ---------------------------------------------------------------------

bool psi_results_available(const AppContext& ctx) {
  return ctx.form.result_disp_enabled && ctx.st.calc_alloc && ctx.st.solution.converged;
}

// Throws a UserError when there are no results, so it has to be called from within a handler. The
// window is created and placed once and then reused, which keeps the position the user gave it;
// after it has been destroyed the guard is null and the next call makes a new one.
void show_psi_window(AppContext& ctx) {
  if (!psi_results_available(ctx)) throw UserError(kCheckNoResultsMessage);
  if (!g_window) {
    g_window = new PsiWindow(ctx, Form_QZ1);
    // Beside the main window, where the results window does not cover it.
    if (Form_QZ1) {
      const QRect frame = Form_QZ1->frameGeometry();
      g_window->move(frame.left() + 40, frame.top() + 40);
    }
  }
  g_window->refresh();
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
}

// Null until the window has first been shown, and again once it is destroyed.
PsiWindow* psi_window() {
  return g_window.data();
}

// Unlike psi_results_changed this makes no new stamp, so the refresh compares the changed inputs
// with those of the last calculation and can report the results as stale.
void psi_model_changed() {
  if (g_window) {
    g_window->clear_check();
    g_window->refresh();
  }
}

}  // namespace qz1::ui
