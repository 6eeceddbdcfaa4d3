#pragma once
// A small compiled help file, built with chmcmd in a folder whose name holds a space, '#'
// and '%': a start page linking into a subfolder, a page with capitals in its name, an
// image and a style sheet; its default topic is the page in the subfolder.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <string>

struct ChmFixture {
  QTemporaryDir root;
  QString folder;  // the file's folder
  QString path;    // the compiled file

  static void Write(const QString& file, const QByteArray& text) {
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }

  // False when chmcmd is missing or failed.
  bool Build(const QString& name = "lesson#1 %41.pqn") {
    folder = root.filePath("with space#x%41");
    QString src = root.filePath("src");
    Write(src + "/StartPage.htm",
          "<html><head><title>Start</title><link rel=stylesheet href=\"style.css\"></head>"
          "<body><a id=next href=\"html/Page.htm\">next</a><img src=\"images/dot.svg\"></body></html>");
    Write(src + "/html/Page.htm",
          "<html><head><meta charset=\"utf-8\"><title>Page</title></head><body><a href=\"../StartPage.htm\">back</a>"
          "<img src=\"/images/dot.svg\"></body></html>");
    Write(src + "/images/dot.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
    Write(src + "/style.css", "body { color: #123456 }");
    Write(src + "/t.hhp",
          "[OPTIONS]\nCompiled file=t.chm\nDefault topic=html/Page.htm\nTitle=T\n\n[FILES]\n"
          "StartPage.htm\nhtml/Page.htm\nimages/dot.svg\nstyle.css\n");
    QString chmcmd = QStandardPaths::findExecutable("chmcmd");
    if (chmcmd.isEmpty()) return false;
    QProcess p;
    p.setWorkingDirectory(src);
    p.start(chmcmd, {"--no-html-scan", "t.hhp"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return false;
    QDir().mkpath(folder);
    path = folder + "/" + name;
    return QFile::copy(src + "/t.chm", path);
  }
  std::string Path() const { return path.toStdString(); }
};
