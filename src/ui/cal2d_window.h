// The drawing-to-model window: turns a DXF drawing into a model. This holds
// the window itself; reading and painting the drawing are added to it by the
// DXF import.
#pragma once

#include <QMainWindow>

namespace qz1::ui {

struct AppContext;

class TForm_cal2d : public QMainWindow {
  Q_OBJECT
 public:
  explicit TForm_cal2d(AppContext& ctx);

  // Reads a DXF drawing chosen by the user; the main window's DXF command
  // calls it after showing this window. Filled in by the DXF import.
  virtual void DXFopen();

  // Re-fills the painted regions with the current material colours; the
  // material window calls it after a colour was changed. Filled in by the DXF
  // import.
  virtual void repaint_regions();

  // How often each hook was reached (the main window and the material window
  // call them; the tests look at the counts).
  int dxf_open_requests() const { return dxf_open_requests_; }
  int repaint_requests() const { return repaint_requests_; }

 protected:
  AppContext& ctx_;

 private:
  int dxf_open_requests_ = 0;
  int repaint_requests_ = 0;
};

extern TForm_cal2d* Form_cal2d;

}  // namespace qz1::ui
