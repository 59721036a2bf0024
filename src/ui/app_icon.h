// The program's icon and its name on the desktop.
#pragma once

class QApplication;

namespace qz1::ui {

// The program's SVG icon in the resources (the file installed to
// share/icons/hicolor/scalable/apps/qz1.svg). Drawing it needs Qt's SVG
// plugins at run time.
inline constexpr const char* kApplicationIconResource = ":/qz1/qz1.svg";

// Gives every window the program's icon and names the desktop entry
// "qz1" (qz1.desktop), by which the desktop matches the windows to the
// menu entry and its icon. Warns when the icon cannot be drawn.
void set_application_icon(QApplication& app);

}  // namespace qz1::ui
