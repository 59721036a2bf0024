// The temperature and contour settings window: indoor and outdoor air
// temperatures (model state) and the contour interval and range (results
// window).
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qz1::ui {

struct AppContext;

class TForm_set_tem : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_set_tem(AppContext& ctx);

  // 更新: converts the three fields, checks the temperatures (within
  // kTemperatureMin..kTemperatureMax and not equal) and stores the
  // temperatures, the contour interval and the contour range. Nothing is
  // stored when a field is refused.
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

 private:
  AppContext& ctx_;
};

// The message for equal indoor and outdoor temperatures, which would leave the
// calculation without a temperature difference.
extern const char* const kSameTemperaturesMessage;

extern TForm_set_tem* Form_set_tem;

}  // namespace qz1::ui
