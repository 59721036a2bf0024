// The temperature and contour settings window: indoor and outdoor air
// temperatures (model state), the contour interval and range (results
// window) and the mesh refinement (factor, automatic mode and its tolerance).
#pragma once

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qz1::ui {

struct AppContext;

class TForm_set_tem : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_set_tem(AppContext& ctx);

  // 更新: converts the fields, checks the temperatures (within
  // kTemperatureMin..kTemperatureMax and not equal), the refinement factor
  // (an integer >= 1) and the tolerance (0 < % < 100), and stores the
  // temperatures, the contour interval and range and the refinement
  // settings. Nothing is stored when a field is refused.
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

extern TForm_set_tem* Form_set_tem;

}  // namespace qz1::ui
