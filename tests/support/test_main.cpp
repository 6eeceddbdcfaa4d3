// Shared test entry: one Qt application object for the whole test program, so tests can
// run event loops. Folders whose tests need widgets set QVX_TEST_GUI in deps.cmake.
#include <gtest/gtest.h>

#ifdef QVX_TEST_GUI
#include <QApplication>
using TestApp = QApplication;
#else
#include <QCoreApplication>
using TestApp = QCoreApplication;
#endif

int main(int argc, char** argv) {
  // Tests draw offscreen unless told otherwise (test discovery at build time too).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
#ifdef QVX_NO_TEST_APP
  // Under the thread sanitizer Qt (not built for it) stays out: posted messages are then
  // delivered by the tests' own dispatch calls.
  return RUN_ALL_TESTS();
#else
  TestApp app(argc, argv);
  return RUN_ALL_TESTS();
#endif
}
