// The program's nine windows, created once in their fixed order and kept
// until the set is destroyed: Form_QZ1, Form_cal2d, Form_dxf, Form_cg,
// Form_matrix, Form_output, Form_set_tem, Form_zoom, Form_mat. Each is
// reachable through its global instance pointer.
#pragma once

namespace qz1::ui {

struct AppContext;

class WindowSet {
 public:
  // Creates the windows in order. The main window starts with New model; the
  // material window, created last, reads the default material file. Nothing
  // is shown yet.
  explicit WindowSet(AppContext& ctx);
  // Stops a calculation that is still running, then destroys the windows in
  // reverse order and clears the instance pointers.
  ~WindowSet();

  WindowSet(const WindowSet&) = delete;
  WindowSet& operator=(const WindowSet&) = delete;

  // Shows the main window (which brings the material window along).
  void show_main_window();

 private:
  AppContext& ctx_;
};

// The application title: the title of the program's message boxes. It is not
// given to Qt as the display name, which would be appended to every caption.
inline constexpr const char* kApplicationTitle = "QZ1 for Windows";

}  // namespace qz1::ui
