// The UI tests run inside one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

QtMessageHandler default_handler = nullptr;

// The offscreen platform reports every window it cannot size natively; that
// says nothing about the program, so the tests leave it out.
void quiet_offscreen_notes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.startsWith("This plugin does not support")) return;
  if (default_handler) default_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  default_handler = qInstallMessageHandler(quiet_offscreen_notes);
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("QZ1 for Windows");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
