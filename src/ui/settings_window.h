// The temperature and contour settings window: indoor and outdoor air
// temperatures (model state), the contour interval and range (results
// window), the mesh refinement (factor, automatic mode and its tolerance) and
// the solver of the node system.
#pragma once

#include <QWidget>

#include "model/solver_choice.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qz1::ui {

struct AppContext;

class TForm_set_tem : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_set_tem(AppContext& ctx);

  // 更新: converts the fields, checks the temperatures and the contour
  // interval (read_temperature_settings: temperatures within
  // kTemperatureMin..kTemperatureMax, an interval that draws at most
  // kMaxContourLines lines; messages that name the field) and that the
  // temperatures differ, the refinement factor
  // (an integer >= 1) and the tolerance (0 < % < 100), and stores the
  // temperatures, the contour interval and range, the refinement settings
  // and the solver choice (st.solver), and the colour maps' scale, isotherms
  // and arrows (results window). Nothing is stored when a field is refused.
  void Button1Click();
  // 閉じる
  void Button3Click();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Edit1;
  QLineEdit* Edit2;
  QLineEdit* Edit3;
  QPushButton* Button1;
  QPushButton* Button3;

  // メッシュの細分割
  QGroupBox* GroupBox1;
  QLabel* Label4;        // 細分割係数 r
  QLineEdit* Edit4;      // the factor
  QCheckBox* CheckBox1;  // 自動細分割
  QLabel* Label6;        // what the automatic mode does
  QLabel* Label5;        // 許容値 [%]
  QLineEdit* Edit5;      // the tolerance in per cent

  // 連立方程式の解法, below the refinement group
  QGroupBox* GroupBox2;
  QRadioButton* RadioButton1;  // 自動 (SolverChoice::Auto)
  QLabel* Label7;              // what the automatic choice does
  QRadioButton* RadioButton2;  // ICCG（32ビット）
  QRadioButton* RadioButton3;  // BoomerAMG（hypre、64ビット）

  // The choice the buttons show.
  SolverChoice solver_choice() const;

  // 温度分布図・熱流密度図, below the solver group: the colour scale and what
  // the maps show over their colours.
  QGroupBox* GroupBox3;
  QRadioButton* RadioButton4;  // viridis
  QRadioButton* RadioButton5;  // blue to red
  QCheckBox* CheckBox2;        // isotherms over the temperature map
  QCheckBox* CheckBox3;        // arrows over the heat-flux map

 private:
  AppContext& ctx_;
};

// The message for equal indoor and outdoor temperatures, which would leave the
// calculation without a temperature difference.
extern const char* const kSameTemperaturesMessage;

// The messages for a refinement factor that is no integer of 1 or more and a
// tolerance outside 0 < % < 100.
extern const char* const kRefineFactorMessage;
extern const char* const kRefineToleranceMessage;

// The tip of the automatic solver choice.
extern const char* const kSolverAutoTip;

extern TForm_set_tem* Form_set_tem;

}  // namespace qz1::ui
