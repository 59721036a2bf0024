// The magnified view of the drawing, kept on top of the other windows. The
// view itself is added by the DXF import.
#pragma once

#include <QWidget>

namespace qz1::ui {

struct AppContext;

class TForm_zoom : public QWidget {
  Q_OBJECT
 public:
  explicit TForm_zoom(AppContext& ctx);

 protected:
  AppContext& ctx_;
};

extern TForm_zoom* Form_zoom;

}  // namespace qz1::ui
