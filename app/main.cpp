/*
 * Creates the Qt application first, then the message box service and the program object, and
 * returns Run's result.
 */
#include <QApplication>

#include "app/qvx20_app.h"
#include "platform/ui/message_box.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("QVX20");
  QApplication::setOrganizationName("Veskar Music");
  CQtMessageBoxService boxes;
  CQVX20App app;
  return app.Run();
}
