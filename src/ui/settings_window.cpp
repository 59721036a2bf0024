#include "ui/settings_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <initializer_list>

#include "model/errors.h"
#include "model/temperature_limits.h"
#include "render/fonts.h"
#include "text/convert.h"
#include "text/format.h"
#include "ui/app_context.h"
#include "ui/results/results_window.h"

namespace qz1::ui {

TForm_set_tem* Form_set_tem = nullptr;

const char* const kSameTemperaturesMessage = "室内温度と外気温度に同じ値は指定できません。";
const char* const kRefineFactorMessage = "細分割係数には1以上の整数を入力してください。";
const char* const kRefineToleranceMessage = "自動細分割の許容値には0より大きく100未満の値を入力してください。";
const char* const kSolverAutoTip = "自動: 小さなメッシュはICCG、大きなメッシュと細分割したメッシュはBoomerAMG";

namespace {

// The window definition gives the outer size 293 × 254; the client area is
// that less a sizeable frame and the caption. The refinement group adds its
// height below the contour interval, the solver group its own below that.
constexpr int kClientWidth = 285;
constexpr int kGroupTop = 200;
constexpr int kGroupHeight = 156;
constexpr int kGroupGap = 8;
constexpr int kSolverGroupTop = kGroupTop + kGroupHeight + kGroupGap;

}  // namespace

TForm_set_tem::TForm_set_tem(AppContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_set_tem");
  setObjectName("Form_set_tem");
  // The temperatures and the mesh settings wait while a calculation runs.
  disable_while_calculating(this, ctx_.doc);
  setWindowTitle("温度とコンターの設定");
  setFont(ui_font(15));

  auto label = [this](const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  auto edit = [this](const char* name, int x, int y) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setGeometry(x, y, 51, 20);
    return e;
  };
  Label1 = label("Label1", 80, 55, "室内温度\u3000\u3000\u3000\u3000\u3000\u3000\u3000℃");
  Edit1 = edit("Edit1", 150, 48);
  Label3 = label("Label3", 80, 113, "外気温度\u3000\u3000\u3000\u3000\u3000\u3000\u3000℃");
  Edit2 = edit("Edit2", 150, 108);
  Label2 = label("Label2", 30, 173, "コンター線の間隔\u3000\u3000\u3000\u3000\u3000\u3000\u3000℃");
  Edit3 = edit("Edit3", 150, 168);
  // The labels run under the fields; the fields stay on top.
  for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->raise();

  Button1 = new QPushButton("更新", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry(137, 3, 71, 26);
  Button3 = new QPushButton("閉じる", this);
  Button3->setObjectName("Button3");
  Button3->setGeometry(207, 3, 71, 26);
  connect(Button1, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { Button1Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { run_handler(ctx_, this, [this] { Button3Click(); }); });

  // メッシュの細分割: the fields line up with the fields above.
  GroupBox1 = new QGroupBox("メッシュの細分割", this);
  GroupBox1->setObjectName("GroupBox1");
  GroupBox1->setGeometry(8, kGroupTop, kClientWidth - 16, kGroupHeight);
  auto group_label = [this](const char* name, int x, int y, const QString& text) {
    auto* l = new QLabel(text, GroupBox1);
    l->setObjectName(name);
    l->move(x, y);
    l->adjustSize();
    return l;
  };
  const int field_x = 150 - GroupBox1->x();
  Label4 = group_label("Label4", 10, 32, "細分割係数 r");
  Edit4 = new QLineEdit(GroupBox1);
  Edit4->setObjectName("Edit4");
  Edit4->setGeometry(field_x, 28, 51, 20);
  CheckBox1 = new QCheckBox("自動細分割", GroupBox1);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->move(10, 58);
  CheckBox1->adjustSize();
  // The whole description does not fit beside the box at this width; it
  // wraps below it.
  Label6 = new QLabel("（熱流の変化が許容値未満になるまで r = 1, 2, 4, …）", GroupBox1);
  Label6->setObjectName("Label6");
  Label6->setWordWrap(true);
  Label6->setGeometry(28, 84, GroupBox1->width() - 36, 40);
  CheckBox1->setToolTip("自動細分割（熱流の変化が許容値未満になるまで r = 1, 2, 4, …）");
  Label5 = group_label("Label5", 28, 132, "許容値 [%]");
  Edit5 = new QLineEdit(GroupBox1);
  Edit5->setObjectName("Edit5");
  Edit5->setGeometry(field_x, 128, 51, 20);
  setTabOrder(Edit3, Edit4);
  setTabOrder(Edit4, CheckBox1);
  setTabOrder(CheckBox1, Edit5);

  // 連立方程式の解法: one button per choice, the automatic choice explained
  // below its button as the automatic refinement is. The rows take the
  // heights the font gives them.
  GroupBox2 = new QGroupBox("連立方程式の解法", this);
  GroupBox2->setObjectName("GroupBox2");
  GroupBox2->setToolTip(kSolverAutoTip);
  const int group_width = kClientWidth - 16;
  GroupBox2->setGeometry(8, kSolverGroupTop, group_width, kGroupHeight);
  auto radio = [this](const char* name, const char* text, const QString& tip) {
    auto* b = new QRadioButton(QString::fromUtf8(text), GroupBox2);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->adjustSize();
    return b;
  };
  RadioButton1 = radio("RadioButton1", "自動", kSolverAutoTip);
  RadioButton2 =
      radio("RadioButton2", "ICCG（32ビット）", "ICCG: 不完全コレスキー分解前処理付き共役勾配法（32ビット）");
  RadioButton3 =
      radio("RadioButton3", "BoomerAMG（hypre、64ビット）",
            "BoomerAMG: hypreの代数的マルチグリッド前処理付き共役勾配法（64ビット、熱量を保存する連立方程式）");
  Label7 = new QLabel(
      QString("（節点数 %1 未満はICCG、それ以上と細分割したメッシュはBoomerAMG）").arg(kAutoCrossoverNodes), GroupBox2);
  Label7->setObjectName("Label7");
  Label7->setWordWrap(true);
  Label7->setToolTip(kSolverAutoTip);
  constexpr int kRowGap = 6;
  int y = 28;
  RadioButton1->move(10, y);
  y += RadioButton1->height();
  const int note_width = group_width - 36;
  Label7->setGeometry(28, y, note_width, Label7->heightForWidth(note_width));
  y += Label7->height() + kRowGap;
  RadioButton2->move(10, y);
  y += RadioButton2->height() + kRowGap;
  RadioButton3->move(10, y);
  y += RadioButton3->height() + kRowGap;
  GroupBox2->resize(group_width, y);
  setTabOrder(Edit5, RadioButton1);

  // 温度分布図・熱流密度図: the scale as a pair of buttons of their own (they
  // do not share the solver's), then the two overlays.
  GroupBox3 = new QGroupBox("温度分布図・熱流密度図", this);
  GroupBox3->setObjectName("GroupBox3");
  GroupBox3->setGeometry(8, GroupBox2->geometry().bottom() + 1 + kGroupGap, group_width, kGroupHeight);
  auto map_button = [this](auto* b, const char* name, const QString& tip) {
    b->setObjectName(name);
    b->setToolTip(tip);
    b->adjustSize();
    return b;
  };
  RadioButton4 = map_button(new QRadioButton("配色：viridis（紫→緑→黄）", GroupBox3), "RadioButton4",
                            "明るさが温度とともに一様に増す配色（色覚の違いによらず読める）");
  RadioButton5 = map_button(new QRadioButton("配色：青→赤", GroupBox3), "RadioButton5",
                            "低温を青、高温を赤、中央を灰色とする配色");
  CheckBox2 = map_button(new QCheckBox("等温線を重ねる", GroupBox3), "CheckBox2",
                         "温度分布図に、コンター線の間隔ごとの等温線を白線で重ねる");
  CheckBox3 = map_button(new QCheckBox("熱流の向きを矢印で示す", GroupBox3), "CheckBox3",
                         "熱流密度図に、熱流の向きを矢印で示す（長さは熱流密度の平方根に比例）");
  y = 28;
  for (QWidget* w : std::initializer_list<QWidget*>{RadioButton4, RadioButton5, CheckBox2, CheckBox3}) {
    w->move(10, y);
    y += w->height() + kRowGap;
  }
  GroupBox3->resize(group_width, y);
  setTabOrder(RadioButton3, RadioButton4);
  resize(kClientWidth, GroupBox3->geometry().bottom() + 1 + kGroupGap);

  // The fields show the values at start; they are not refreshed later.
  Edit1->setText(QString::fromStdString(float_to_str(ctx_.st.input.t_in)));
  Edit2->setText(QString::fromStdString(float_to_str(ctx_.st.input.t_out)));
  double step = Form_output ? Form_output->contour_step : 2.0;
  Edit3->setText(QString::fromStdString(format_pattern(step, "#0.000")));
  Edit4->setText(QString::number(ctx_.st.refine));
  CheckBox1->setChecked(ctx_.refine_auto);
  Edit5->setText(QString::number(ctx_.refine_tolerance * 100.0, 'g', 6));
  const bool blue_red = Form_output && Form_output->colour_scale == ColourScale::BlueRed;
  (blue_red ? RadioButton5 : RadioButton4)->setChecked(true);
  CheckBox2->setChecked(!Form_output || Form_output->isotherms_on_map);
  CheckBox3->setChecked(!Form_output || Form_output->flux_arrows);
  switch (ctx_.st.solver) {
    case SolverChoice::Auto:
      RadioButton1->setChecked(true);
      break;
    case SolverChoice::Iccg:
      RadioButton2->setChecked(true);
      break;
    case SolverChoice::Hypre:
      RadioButton3->setChecked(true);
      break;
  }
}

SolverChoice TForm_set_tem::solver_choice() const {
  if (RadioButton2->isChecked()) return SolverChoice::Iccg;
  if (RadioButton3->isChecked()) return SolverChoice::Hypre;
  return SolverChoice::Auto;
}

void TForm_set_tem::Button1Click() {
  // All fields are converted and checked before anything is stored, so a bad
  // text never leaves a half-updated set of temperatures. The core names the
  // field in its messages and points the focus at it.
  const TemperatureSettings t =
      read_temperature_settings(Edit1->text().toStdString(), Edit2->text().toStdString(), Edit3->text().toStdString());
  if (t.t_in == t.t_out) throw UserError(kSameTemperaturesMessage, Focus{"Edit2"});

  // Any text but an integer of 1 or more is refused with the field's own
  // message; a factor too large for the model's mesh is refused by the
  // calculation, which knows the mesh.
  int factor = 0;
  try {
    factor = str_to_int(Edit4->text().toStdString());
  } catch (const ConversionError&) {
    factor = 0;
  }
  if (factor < 1) throw UserError(kRefineFactorMessage, Focus{"Edit4"});
  double tolerance_percent = 0.0;
  try {
    tolerance_percent = str_to_float(Edit5->text().toStdString());
  } catch (const ConversionError&) {
    tolerance_percent = 0.0;
  }
  if (!(tolerance_percent > 0.0 && tolerance_percent < 100.0)) throw UserError(kRefineToleranceMessage, Focus{"Edit5"});

  ctx_.st.input.t_in = t.t_in;
  ctx_.st.input.t_out = t.t_out;
  ctx_.st.refine = factor;
  ctx_.refine_auto = CheckBox1->isChecked();
  ctx_.refine_tolerance = tolerance_percent / 100.0;
  ctx_.st.solver = solver_choice();
  if (Form_output) {
    Form_output->contour_step = t.contour_step;
    Form_output->tem_low = t.tem_low;
    Form_output->tem_high = t.tem_high;
    Form_output->colour_scale = RadioButton5->isChecked() ? ColourScale::BlueRed : ColourScale::Viridis;
    Form_output->isotherms_on_map = CheckBox2->isChecked();
    Form_output->flux_arrows = CheckBox3->isChecked();
    Form_output->update();
  }
}

void TForm_set_tem::Button3Click() {
  hide();
}

}  // namespace qz1::ui
