#include "ui/app_icon.h"

#include <QApplication>
#include <QIcon>
#include <QString>

namespace qz1::ui {

void set_application_icon(QApplication& app) {
  // Without the SVG icon engine and image plugin the icon stays empty and the
  // windows show the platform's default icon; the program works on.
  const QIcon icon(QString::fromLatin1(kApplicationIconResource));
  if (icon.isNull())
    qWarning("The program's icon (%s) cannot be drawn: Qt's SVG plugins are missing", kApplicationIconResource);
  app.setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QStringLiteral("qz1"));
}

}  // namespace qz1::ui
