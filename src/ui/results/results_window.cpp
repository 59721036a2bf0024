#include "ui/results/results_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStringList>
#include <QWheelEvent>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "indicators/field_export.h"
#include "model/errors.h"
#include "render/canvas.h"
#include "render/colour_map.h"
#include "render/fonts.h"
#include "render/results_page.h"
#include "solver/refinement_study.h"
#include "text/format.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/psi_window.h"
#include "ui/results/display_modes.h"
#include "ui/results/stale_results.h"

namespace qz1::ui {

TForm_output* Form_output = nullptr;

namespace {

constexpr int kClientWidth = 784;
constexpr int kClientHeight = 562;
// Button1 keeps its distance to the right and bottom edges. The window
// definition puts it at left 716, which would cut its last 5 pixels off at
// the client width of 784; it keeps a 3-pixel margin on the right instead.
constexpr int kButtonWidth = 73, kButtonHeight = 33;
constexpr int kButtonRightMargin = 3;
constexpr int kButtonLeft = kClientWidth - kButtonWidth - kButtonRightMargin;
constexpr int kButtonTop = 523;
// Below the page's lines when they run past the buttons' row and scroll.
constexpr int kPageBottomMargin = 8;
// Button2 sits left of Button1 in the same row, with the same size.
constexpr int kButtonGap = 4;
constexpr int kButton2Left = kButtonLeft - kButtonGap - kButtonWidth;
// The view choice and the export button sit left of Button2 in the same row.
constexpr int kViewWidth = 110;
constexpr int kViewLeft = kButton2Left - kButtonGap - kViewWidth;
constexpr int kExportWidth = 84;
constexpr int kExportLeft = kViewLeft - kButtonGap - kExportWidth;
// The status label sits in the buttons' row, in the left half of the window.
constexpr int kStatusLeft = 6;
constexpr int kStatusGap = 6;

std::string printf_text(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string verdict(bool met) {
  return met ? "適合" : "不適合";
}

// The solver that ran; when the choice wanted hypre and the calculation had
// to fall back to the ICCG (hypre could not start), the note says so.
std::string solver_text(const ModelState& st) {
  std::string text = "解法: ";
  text += st.solution.solver_used == SolverKind::Hypre ? "BoomerAMG（hypre）" : "ICCG";
  if (solver_for(st.solver, st.mesh.nnode, st.refine, true) != st.solution.solver_used) text += "（hypre使用不可）";
  return text;
}

}  // namespace

std::string calculation_status_text(const ModelState& st, const RefinementStudy* study, double tolerance) {
  std::string text;
  const double error = balance_error(st);
  if (std::isfinite(error))
    text = "熱収支の誤差 " + printf_text("%.1e", error) + "（基準 1e-4：" + verdict(error <= kBalanceCriterion) + "）";
  else
    text = "熱収支の誤差 算定不可（熱流が0）";
  text += "、" + solver_text(st);
  const std::string tolerance_text = printf_text("%g", tolerance * 100.0) + " %";
  if (study && !study->steps.empty()) {
    const RefinementStep& last = study->steps.back();
    text += "\n細分割 r = " + std::to_string(last.refine) + "、";
    if (study->steps.size() < 2)
      text += "熱流の変化 未確認（基準 " + tolerance_text + "）";
    else
      text += "熱流の変化 " + printf_text("%.2g", last.change * 100.0) + " %（基準 " + tolerance_text + "：" +
              verdict(study->reached_tolerance) + "）";
    if (study->extrapolated) text += "、外挿熱流 " + format_pattern(study->extrapolated_flow, "#0.000") + " W/m";
  } else if (st.refine > 1) {
    text += "\n細分割 r = " + std::to_string(st.refine);
  }
  return text;
}

namespace {

// "0.722 ± 0.004" in the pattern's digits (format_uncertainty).
std::string bar_text(const ErrorBar& b, const char* pattern) {
  return format_pattern(b.estimate.value, pattern) + " ± " + format_uncertainty(b.estimate.uncertainty, pattern);
}

}  // namespace

std::string error_bar_status_text(const ErrorBarStatus& s) {
  if (s.running)
    return s.refine > 0 ? "誤差評価：細分割 r = " + std::to_string(s.refine) + " を計算中…" : "誤差評価：計算中…";
  if (!s.bars || !s.bars->run) return {};
  const MeshConverged& m = *s.bars;
  if (m.cancelled) return "誤差評価：中止しました";
  // ψ and its declared value first: the figures an assessment takes.
  std::string text = "メッシュ収束値 ";
  std::vector<std::string> parts;
  const PsiErrorBar& psi = m.psi[static_cast<size_t>(LengthConvention::method)];
  if (psi.bar.defined)
    parts.push_back("ψ " + bar_text(psi.bar, "#0.000") + "（申告値 " + format_pattern(psi.declared, "#0.00") + "）");
  if (m.k_eff.defined) parts.push_back("K " + bar_text(m.k_eff, "#0.000"));
  if (m.f_rsi.defined) parts.push_back("fRsi " + bar_text(m.f_rsi, "#0.000"));
  for (size_t k = 0; k < parts.size(); ++k) text += (k ? "、" : "") + parts[k];
  if (parts.empty()) text += "なし";
  if (!m.target_met) text += "（未収束の値あり）";
  if (m.steps.size() > 1) text += "、細分割 r = " + std::to_string(m.steps.back().refine) + " まで";
  return text;
}

TForm_output::TForm_output(AppContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_output");
  setObjectName("Form_output");
  setWindowTitle("QZ1 output");
  setFont(ui_font(12));
  setAttribute(Qt::WA_OpaquePaintEvent);

  Button1 = new QPushButton("印刷", this);
  Button1->setShortcut(QKeySequence::Print);
  Button1->setObjectName("Button1");
  Button1->setGeometry(kButtonLeft, kButtonTop, kButtonWidth, kButtonHeight);
  connect(Button1, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { Button1Click(); }); });
  Button2 = new QPushButton("ψ・結露判定", this);
  Button2->setObjectName("Button2");
  Button2->setGeometry(kButton2Left, kButtonTop, kButtonWidth, kButtonHeight);
  connect(Button2, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { show_psi_window(ctx_); }); });
  ViewBox = new QComboBox(this);
  ViewBox->setObjectName("ViewBox");
  ViewBox->addItems({"コンター線図", "温度分布図", "熱流密度図"});
  ViewBox->setToolTip("結果の図：コンター線図、温度分布図（カラー）、熱流密度図");
  ViewBox->setGeometry(kViewLeft, kButtonTop + (kButtonHeight - 26) / 2, kViewWidth, 26);
  connect(ViewBox, &QComboBox::currentIndexChanged, this, [this] {
    set_pointer_text({});
    update();
  });
  ExportButton = new QPushButton("データ出力", this);
  ExportButton->setObjectName("ExportButton");
  ExportButton->setToolTip("温度と熱流密度の分布をCSVまたはVTK（ParaViewなど）で保存");
  ExportButton->setGeometry(kExportLeft, kButtonTop, kExportWidth, kButtonHeight);
  ExportMenu = new QMenu(ExportButton);
  ExportMenu->setObjectName("ExportMenu");
  QAction* csv = ExportMenu->addAction("CSVで保存（節点の温度と熱流密度）…");
  QAction* vtk = ExportMenu->addAction("VTKで保存（ParaViewなど）…");
  connect(csv, &QAction::triggered, this, [this] { run_handler(ctx_, this, [this] { export_field(false); }); });
  connect(vtk, &QAction::triggered, this, [this] { run_handler(ctx_, this, [this] { export_field(true); }); });
  ExportButton->setMenu(ExportMenu);
  // The pointer's readout follows the mouse without a button held.
  setMouseTracking(true);
  // A child widget over the white of the window; the drawing does not paint it.
  StatusLabel = new QLabel(this);
  StatusLabel->setObjectName("StatusLabel");
  StatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StatusLabel->setTextFormat(Qt::PlainText);
  lay_out_status();
  // Shown only when the page's lines run past the window's bottom (a model
  // of hundreds of sections); the page then scrolls under it.
  PageScroll = new QScrollBar(Qt::Vertical, this);
  PageScroll->setObjectName("PageScroll");
  PageScroll->hide();
  connect(PageScroll, &QScrollBar::valueChanged, this, [this] { update(); });

  move(48, 315);
  resize(kClientWidth, kClientHeight);

  // A value typed into another window changes the inputs without a command:
  // when the focus moves on, the marks are drawn afresh.
  focus_connection_ = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { refresh_marks(); });
  // The window follows the document: its marks after every command and when
  // the error bars come, its status line when the calculation's status
  // changes.
  connect(&ctx_.doc, &Document::modelChanged, this, &TForm_output::refresh_marks);
  connect(&ctx_.doc, &Document::errorBarsChanged, this, &TForm_output::refresh_marks);
  connect(&ctx_.doc, &Document::statusChanged, this, [this](const QString& text) {
    // The marks of a change go with the results they were drawn over: the
    // line is laid out for the mode and the inputs as they stand now, not as
    // the last paint found them.
    shown_changes_ = changes_to_mark();
    set_calculation_status(text.toStdString());
  });
}

TForm_output::~TForm_output() {
  disconnect(focus_connection_);
}

ResultsSettings TForm_output::settings() const {
  ResultsSettings s;
  s.contour_pen_width = contour_pen_width;
  s.tem_low = tem_low;
  s.tem_high = tem_high;
  s.contour_step = contour_step;
  s.label_skip = label_skip;
  s.view = view();
  s.scale = colour_scale;
  s.isotherms_on_map = isotherms_on_map;
  s.flux_arrows = flux_arrows;
  s.probes = probes_;
  // The dew point of the condensation check, where it has run on these
  // results.
  if (const PsiWindow* w = psi_window(); w && w->condensation().available) s.dew_point = w->condensation().dew_point;
  return s;
}

ResultsView TForm_output::view() const {
  switch (ViewBox->currentIndex()) {
    case 1:
      return ResultsView::Colour;
    case 2:
      return ResultsView::Flux;
    default:
      return ResultsView::Contours;
  }
}

void TForm_output::set_view(ResultsView v) {
  ViewBox->setCurrentIndex(v == ResultsView::Colour ? 1 : v == ResultsView::Flux ? 2 : 0);
}

const HeatField& TForm_output::field() {
  // The results are known by their temperatures: a calculation that changes
  // any of them, or the mesh, computes the field again.
  const ModelState& st = ctx_.st;
  // FNV-1a over 32-bit words: the key of a 10^6-node field takes a few
  // milliseconds, little beside a paint.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint32_t w) { h = (h ^ w) * 1099511628211ull; };
  for (int v : {st.mesh.cnx, st.mesh.cny, st.mesh.nnode, (st.solution.converged ? 1 : 0) + (st.calc_alloc ? 2 : 0)})
    mix(static_cast<uint32_t>(v));
  if (st.calc_alloc)
    for (int n = 0; n < st.solution.tem.size(); ++n) mix(std::bit_cast<uint32_t>(st.solution.tem[n]));
  if (!field_known_ || h != field_key_) {
    field_ = compute_heat_field(st);
    field_key_ = h;
    field_known_ = true;
  }
  return field_;
}

FigurePlacement TForm_output::drawing_placement() {
  if (!display_mode_shows_results(disp_mode) || page_th_ <= 0) return {};
  const int page_width = width() - (PageScroll->isVisible() ? PageScroll->width() : 0);
  const PageLayout p = results_page_layout(PageForm::Screen, page_width, height(), page_th_);
  Box box = p.contours;
  if (view() != ResultsView::Contours) {
    const int lines = view() == ResultsView::Flux ? static_cast<int>(flow_legend_lines(field()).size()) : 0;
    box = field_map_layout(box, page_th_, lines).map;
  }
  FigurePlacement pl = figurePlacement(ctx_.st, box);
  if (PageScroll->isVisible()) pl.y0 -= PageScroll->value();
  return pl;
}

std::string TForm_output::pointer_readout(int x, int y) {
  const FigurePlacement pl = drawing_placement();
  if (!pl.valid()) return {};
  const HeatField& f = field();
  if (f.empty()) return {};
  const ModelPoint m = model_point_at(pl, x + 0.5, y + 0.5);
  if (m.x < 0 || m.y < 0 || m.x > pl.W || m.y > pl.H) return {};
  std::string text = "x = " + format_pattern(m.x, "#0.000") + " m, y = " + format_pattern(m.y, "#0.000") + " m：";
  const auto t = f.temperature_at(m.x, m.y);
  if (!t) return text + "壁の外";
  text += format_pattern(*t, "#0.00") + " ℃";
  if (const auto q = f.flux_at(m.x, m.y)) text += "、|q| = " + format_pattern(*q, "#0.00") + " W/㎡";
  return text;
}

bool TForm_output::add_probe_at(int x, int y) {
  const FigurePlacement pl = drawing_placement();
  if (!pl.valid()) return false;
  const ModelPoint m = model_point_at(pl, x + 0.5, y + 0.5);
  if (!field().temperature_at(m.x, m.y)) return false;
  probes_.push_back(ProbeMark{m.x, m.y, "P" + std::to_string(probes_.size() + 1)});
  update();
  return true;
}

void TForm_output::clear_probes() {
  probes_.clear();
  update();
}

std::optional<std::string> TForm_output::export_field(bool vtk) {
  const HeatField& f = field();
  if (f.empty()) throw UserError("保存する計算結果がありません。熱橋係数の計算を行ってください。");
  if (!confirm_results_use(ctx_, this, ResultsUse::Save)) return std::nullopt;
  const FileRequest request =
      vtk ? FileRequest{"VTK files (*.vtk)", "vtk", true} : FileRequest{"CSV files (*.csv)", "csv", true};
  const std::optional<std::string> path = ctx_.dialogs.save_file(this, request);
  if (!path) return std::nullopt;
  // The name the user typed keeps its own extension only when it is the
  // format's.
  std::string target = *path;
  if (!has_field_extension(target, vtk)) target += vtk ? ".vtk" : ".csv";
  write_field_file(f, target, "QZ1 temperature and heat-flux field of " + model_display_name(ctx_.st));
  return target;
}

void TForm_output::set_pointer_text(const std::string& text) {
  if (text == pointer_text_) return;
  pointer_text_ = text;
  lay_out_status();
}

void TForm_output::mouseMoveEvent(QMouseEvent* event) {
  set_pointer_text(pointer_readout(event->position().toPoint().x(), event->position().toPoint().y()));
  QWidget::mouseMoveEvent(event);
}

void TForm_output::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) add_probe_at(event->position().toPoint().x(), event->position().toPoint().y());
  QWidget::mousePressEvent(event);
}

void TForm_output::leaveEvent(QEvent* event) {
  set_pointer_text({});
  QWidget::leaveEvent(event);
}

void TForm_output::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* clear = menu.addAction("測定点を消去");
  clear->setEnabled(!probes_.empty());
  connect(clear, &QAction::triggered, this, [this] { clear_probes(); });
  menu.addSeparator();
  for (QAction* a : ExportMenu->actions()) menu.addAction(a);
  menu.exec(event->globalPos());
}

ResultsChanges TForm_output::changes_to_mark() const {
  return display_mode_shows_results(disp_mode) ? current_results_changes(ctx_) : ResultsChanges{};
}

void TForm_output::Button1Click() {
  if (!display_mode_prints(disp_mode)) return;
  if (display_mode_shows_results(disp_mode) && !confirm_results_use(ctx_, this, ResultsUse::Print)) return;
  QPrinter printer(QPrinter::HighResolution);
  if (!ctx_.dialogs.print_dialog(this, printer)) return;
  ResultsSettings s = settings();
  print_display_mode(printer, ctx_.st, s, disp_mode, changes_to_mark());
  contour_pen_width = s.contour_pen_width;
}

void TForm_output::refresh_marks() {
  if (isVisible()) update();
}

bool TForm_output::event(QEvent* event) {
  // Coming back to the window after working in another one shows the marks
  // as they stand now.
  if (event->type() == QEvent::WindowActivate) update();
  return QWidget::event(event);
}

void TForm_output::copyModelFigureToClipboard(int w, int h, uint32_t colour) {
  QApplication::clipboard()->setImage(model_figure_bitmap(ctx_.st, w, h, colour));
}

void TForm_output::set_calculation_status(const std::string& text) {
  status_text_ = text;
  lay_out_status();
}

void TForm_output::lay_out_status() {
  // The label keeps to the left half, below the contour drawing: the right
  // half of the results page runs its text panels down to the bottom edge.
  const int left = kStatusLeft;
  const int right = std::min(ExportButton->x(), width() / 2) - kStatusGap;
  StatusLabel->setGeometry(left, Button2->y(), std::max(0, right - left), kButtonHeight);
  // Every line is cut to the width rather than wrapped into the buttons' row.
  const QFontMetrics fm(StatusLabel->font());
  QStringList lines = QString::fromStdString(status_text_).split('\n');
  for (QString& line : lines) line = fm.elidedText(line, Qt::ElideRight, StatusLabel->width());
  if (!pointer_text_.empty()) {
    // The readout of the pointer in place of the status while it lasts.
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setText(fm.elidedText(QString::fromStdString(pointer_text_), Qt::ElideRight, StatusLabel->width()));
    StatusLabel->setToolTip(QString::fromStdString(pointer_text_));
    return;
  }
  if (!shown_changes_.any()) {
    StatusLabel->setTextFormat(Qt::PlainText);
    StatusLabel->setText(status_text_.empty() ? QString() : lines.join('\n'));
    StatusLabel->setToolTip(QString::fromStdString(status_text_));
    return;
  }
  // Results that no longer match their model: what changed first, then the
  // status of the old calculation, greyed as the page greys its values.
  const std::string changed = "計算の後で変更：" + results_changes_words(shown_changes_);
  const QString first = fm.elidedText(QString::fromStdString(changed), Qt::ElideRight, StatusLabel->width());
  QString html = QString("<span style=\"color:#c00000\">%1</span>").arg(first.toHtmlEscaped());
  if (!status_text_.empty())
    html += QString("<br><span style=\"color:#8c8c8c\">%1</span>").arg(lines.front().toHtmlEscaped());
  StatusLabel->setTextFormat(Qt::RichText);
  StatusLabel->setText(html);
  StatusLabel->setToolTip(QString::fromStdString(changed + (status_text_.empty() ? "" : "\n" + status_text_)));
}

void TForm_output::paintEvent(QPaintEvent*) {
  // Every paint request redraws the whole mode from the model state, marked
  // as the inputs stand now against those of its results.
  const ResultsChanges changes = changes_to_mark();
  if (!(changes == shown_changes_)) {
    shown_changes_ = changes;
    lay_out_status();
  }
  QPainter painter(this);
  const bool scrolled = PageScroll->isVisible();
  if (scrolled) {
    painter.fillRect(rect(), Qt::white);
    painter.translate(0, -PageScroll->value());
  }
  Canvas c(painter);
  page_th_ = c.text_height("図");
  ResultsSettings s = settings();
  if (display_mode_shows_results(disp_mode) && (s.view != ResultsView::Contours || !s.probes.empty()))
    s.field = &field();
  const int page_width = width() - (scrolled ? PageScroll->width() : 0);
  paint_display_mode(c, ctx_.st, s, disp_mode, frameGeometry().width(), frameGeometry().height(), page_width, height(),
                     changes);
  fit_page_scroll(c.text_bottom());
}

int TForm_output::page_room() const {
  return height() - (kClientHeight - kButtonTop);
}

void TForm_output::fit_page_scroll(int text_bottom) {
  // A page cut by the window's bottom edge scrolls far enough to bring its
  // last line above the buttons' row; a page that ends above the edge (the
  // usual page ends just above the buttons) stays as it is.
  const bool cut = text_bottom > height();
  const int overflow = cut ? text_bottom + kPageBottomMargin - page_room() : 0;
  if (overflow > 0) {
    PageScroll->setRange(0, overflow);
    PageScroll->setPageStep(std::max(page_room(), 1));
    PageScroll->setSingleStep(QFontMetrics(font()).height());
    if (!PageScroll->isVisible()) {
      PageScroll->show();
      update();  // laid out again beside the bar
    }
  } else if (PageScroll->isVisible()) {
    // A narrower page never has fewer lines, so the wider one fits too.
    PageScroll->setValue(0);
    PageScroll->hide();
    update();
  }
}

void TForm_output::wheelEvent(QWheelEvent* event) {
  if (PageScroll->isVisible())
    QApplication::sendEvent(PageScroll, event);
  else
    QWidget::wheelEvent(event);
}

void TForm_output::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The outer window keeps at least 640 × 480: first the width, then the height.
  const QRect frame = frameGeometry();
  const int frame_w = frame.width() - width();
  const int frame_h = frame.height() - height();
  setMinimumSize(kMinOuterWidth - frame_w, kMinOuterHeight - frame_h);
  if (width() + frame_w < kMinOuterWidth) resize(kMinOuterWidth - frame_w, height());
  if (height() + frame_h < kMinOuterHeight) resize(width(), kMinOuterHeight - frame_h);
  Button1->move(width() - (kClientWidth - kButtonLeft), height() - (kClientHeight - kButtonTop));
  Button2->move(width() - (kClientWidth - kButton2Left), height() - (kClientHeight - kButtonTop));
  ViewBox->move(width() - (kClientWidth - kViewLeft),
                height() - (kClientHeight - kButtonTop) + (kButtonHeight - 26) / 2);
  ExportButton->move(width() - (kClientWidth - kExportLeft), height() - (kClientHeight - kButtonTop));
  lay_out_status();
  const int bar = PageScroll->sizeHint().width();
  PageScroll->setGeometry(width() - bar, 0, bar, std::max(page_room(), 0));
  update();
}

}  // namespace qz1::ui
