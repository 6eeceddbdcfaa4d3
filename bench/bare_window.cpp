// The floor the idle program is measured against: a bare Qt main window with an MDI area,
// a menu and a toolbar, at the program's default size, and nothing else.
#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setCentralWidget(new QMdiArea);
  QMenu* file = window.menuBar()->addMenu("&File");
  QToolBar* bar = window.addToolBar("Standard");
  QAction* open = file->addAction(app.style()->standardIcon(QStyle::SP_DialogOpenButton), "&Open...");
  QAction* save = file->addAction(app.style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save");
  file->addSeparator();
  file->addAction("E&xit", &app, &QApplication::quit);
  bar->addAction(open);
  bar->addAction(save);
  window.menuBar()->addMenu("&Help")->addAction("&About");
  window.resize(1100, 760);
  window.show();
  return app.exec();
}
