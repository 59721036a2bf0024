// The program's icon: drawn from the resources by Qt's SVG plugins, and the
// desktop entry's name.
#include "ui/app_icon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace qz1::ui {
namespace {

// The application object is shared by every UI test: put back what the
// test changes.
class AppIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    icon_ = QApplication::windowIcon();
    desktop_name_ = QGuiApplication::desktopFileName();
  }
  void TearDown() override {
    QApplication::setWindowIcon(icon_);
    QGuiApplication::setDesktopFileName(desktop_name_);
  }

 private:
  QIcon icon_;
  QString desktop_name_;
};

TEST_F(AppIcon, TheResourceHoldsTheInstalledSvg) {
  QFile resource(QString::fromLatin1(kApplicationIconResource));
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
  QFile installed(QStringLiteral(QZ1_SOURCE_DATA_DIR "/icons/qz1.svg"));
  ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
  EXPECT_EQ(resource.readAll(), installed.readAll());
}

// A null icon or an empty pixmap means the SVG plugins are missing or the
// drawing does not parse.
TEST_F(AppIcon, EveryWindowGetsTheDrawnIcon) {
  set_application_icon(*qApp);
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull()) << "Qt's SVG icon engine (libqt6svg6) is missing";
  for (int size : {16, 48, 256}) {
    SCOPED_TRACE(size);
    const QPixmap pixmap = icon.pixmap(size, size);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(size, size));
    // The drawing fills the square: opaque in the middle, the room's air on
    // the left reddish, the outside air on the right bluish.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor centre = image.pixelColor(size / 2, size / 2);
    EXPECT_EQ(centre.alpha(), 255);
    const QColor warm = image.pixelColor(size * 8 / 64, size / 2);
    const QColor cold = image.pixelColor(size * 56 / 64, size / 2);
    EXPECT_GT(warm.red(), warm.blue());
    EXPECT_GT(cold.blue(), cold.red());
  }
}

TEST_F(AppIcon, TheDesktopEntryIsQz1) {
  QGuiApplication::setDesktopFileName(QStringLiteral("other"));
  set_application_icon(*qApp);
  EXPECT_EQ(QGuiApplication::desktopFileName(), "qz1");
}

}  // namespace
}  // namespace qz1::ui
