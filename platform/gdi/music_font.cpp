/*
 * Finds the music font's files, registers them with Qt and remembers the folder they came from. A
 * successful load is done once; after a failed one the next call searches again. One mutex guards
 * the loaded flag and the folder.
 */
#include "platform/gdi/music_font.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>

#include <mutex>

#include "platform/gdi/font_names.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt_fonts.h"

namespace qvx {

namespace {

std::mutex gMutex;
bool gLoaded = false;
std::string gDirectory;

constexpr const char* kFiles[] = {"VeskarSpecial.ttf", "VeskarSpecial-Bold.ttf"};

QStringList CandidateDirs() {
  QStringList dirs;
  // The program's folder is known only once the application object exists.
  if (QCoreApplication::instance()) {
    QString app = QCoreApplication::applicationDirPath();
    dirs << app + "/fonts" << app << app + "/../share/qvx20/fonts";
  }
#ifdef QVX_MUSIC_FONT_DIR
  dirs << QStringLiteral(QVX_MUSIC_FONT_DIR);
#endif
  return dirs;
}

}  // namespace

void InstallFontSubstitutions() {
  for (const char* face : {"Times New Roman", "Arial", "MS Sans Serif", "MS Shell Dlg", "Courier New"}) {
    QString from = QString::fromUtf8(face);
    QString to = QString::fromStdString(SubstituteFontFace(face));
    if (!QFont::substitutes(from).contains(to)) QFont::insertSubstitution(from, to);
  }
}

bool LoadMusicFont() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gLoaded) return true;
  InstallFontSubstitutions();
  for (const QString& dir : CandidateDirs()) {
    QString regular = QDir(dir).filePath(kFiles[0]);
    // A folder counts only if it has the regular file; the bold one may be absent.
    if (!QFileInfo::exists(regular)) continue;
    bool ok = true;
    for (const char* file : kFiles) {
      QString path = QDir(dir).filePath(file);
      if (QFileInfo::exists(path) && QFontDatabase::addApplicationFont(path) < 0) ok = false;
    }
    // Registering a file is not enough: the family must also appear under the name drawing asks
    // for.
    if (ok && QFontDatabase::families().contains(QString::fromUtf8(kMusicFontFace))) {
      gLoaded = true;
      gDirectory = dir.toStdString();
      // Texts resolved or shaped before the font and its substitutions were there.
      ForgetResolvedFonts();
      return true;
    }
  }
  return false;
}

std::string MusicFontDirectory() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gDirectory;
}

}  // namespace qvx
