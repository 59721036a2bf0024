#include "ui/Set_tem.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/errors.h"
#include "model/temperature_limits.h"
#include "text/convert.h"
#include "text/format.h"
#include "ui/app_context.h"
#include "ui/fonts.h"
#include "ui/results/output_window.h"

namespace qz1::ui {

TForm_set_tem* Form_set_tem = nullptr;

const char* const kSameTemperaturesMessage = "室内温度と外気温度に同じ値は指定できません。";

namespace {

// The window definition gives the outer size 293 × 254; the client area is
// that less a sizeable frame and the caption.
constexpr int kClientWidth = 285;
constexpr int kClientHeight = 227;

// Converts a field's text; a text that is no number is reported with the
// conversion message and the field gets the focus.
template <class Convert>
auto convert_field(QLineEdit* field, Convert convert) {
  try {
    return convert(field->text().toStdString());
  } catch (const ConversionError& e) {
    throw UserError(e.what(), Focus{field->objectName().toStdString()});
  }
}

}  // namespace

TForm_set_tem::TForm_set_tem(AppContext& ctx) : QWidget(nullptr, Qt::Window), ctx_(ctx) {
  ctx_.creation_log.push_back("Form_set_tem");
  setObjectName("Form_set_tem");
  setWindowTitle("温度とコンターの設定");
  setFont(ui_font(15));
  resize(kClientWidth, kClientHeight);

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

  // The fields show the values at start; they are not refreshed later.
  Edit1->setText(QString::fromStdString(float_to_str(ctx_.st.t_in)));
  Edit2->setText(QString::fromStdString(float_to_str(ctx_.st.t_out)));
  double step = Form_output ? Form_output->contour_step : 2.0;
  Edit3->setText(QString::fromStdString(format_pattern(step, "#0.000")));
}

void TForm_set_tem::Button1Click() {
  // All three texts are converted before anything is stored, so a bad text
  // never leaves a half-updated set of temperatures.
  float t_in = convert_field(Edit1, [](const std::string& s) { return str_to_float32(s); });
  float t_out = convert_field(Edit2, [](const std::string& s) { return str_to_float32(s); });
  double step = convert_field(Edit3, [](const std::string& s) { return str_to_float(s); });
  if (!temperature_in_range(t_in)) throw UserError(kTemperatureRangeMessage, Focus{"Edit1"});
  if (!temperature_in_range(t_out)) throw UserError(kTemperatureRangeMessage, Focus{"Edit2"});
  if (t_in == t_out) throw UserError(kSameTemperaturesMessage, Focus{"Edit2"});

  ctx_.st.t_in = t_in;
  ctx_.st.t_out = t_out;
  if (Form_output) {
    Form_output->contour_step = step;
    if (t_in >= t_out) {
      Form_output->tem_low = t_out;
      Form_output->tem_high = t_in;
    } else {
      Form_output->tem_low = t_in;
      Form_output->tem_high = t_out;
    }
  }
}

void TForm_set_tem::Button3Click() {
  hide();
}

}  // namespace qz1::ui
