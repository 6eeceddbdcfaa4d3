/*
 * Registers a file type in a temporary data folder and reads back the desktop entry and the MIME
 * package that were written.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ui/shell_registration.h"

TEST(ShellRegistration, WritesIntoTheUsersDataFolderWithAQuotedProgram) {
  QTemporaryDir dir;
  // Points the data folder away from the user's real one; the next check stops the test before
  // anything is written if that did not work.
  qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
  ASSERT_EQ(UserDataFolder(), dir.path().toStdString());
  ASSERT_TRUE(RegisterShellFileTypes("qvxtest", "Test", "/opt/my \"apps\"/$HOME/QVX20",
                                     {{"application/x-test", "Test <Document>", {"gxw"}}}));
  QFile desktop(dir.filePath("applications/qvxtest.desktop"));
  ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
  QByteArray d = desktop.readAll();
  // Quoted, with '"' and '$' escaped for the quoting and their backslashes for the string.
  EXPECT_TRUE(d.contains("Exec=\"/opt/my \\\\\"apps\\\\\"/\\\\$HOME/QVX20\" %f\n")) << d.constData();
  // No icon was passed in, so no line for one.
  EXPECT_FALSE(d.contains("Icon="));
  QFile mime(dir.filePath("mime/packages/qvxtest.xml"));
  ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
  QByteArray m = mime.readAll();
  EXPECT_TRUE(m.contains("<comment>Test &lt;Document&gt;</comment>"));
  EXPECT_TRUE(m.contains("<glob pattern=\"*.gxw\"/>"));
  qunsetenv("XDG_DATA_HOME");
}
