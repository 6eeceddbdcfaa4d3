/*
 * Builds the text of a desktop entry and of a MIME type package from the caller's types, then
 * writes both, and the icon if there is one, under the folder that UserDataFolder picks. All
 * content is made in memory first, and each file goes through WriteIfChanged, so a repeated start
 * with the same data leaves the files alone. The MIME database is rebuilt in a separate process
 * only when the package is new or differs.
 */
#include "platform/ui/shell_registration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// True means the file now holds these bytes, whether or not it was written, so a caller that must
// know about a change has to compare for itself. QSaveFile writes to a temporary file and replaces
// the target at commit, which also reports an earlier failed write.
bool WriteIfChanged(const QString& path, const QByteArray& bytes) {
  QFile existing(path);
  if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) return true;
  existing.close();
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(bytes);
  return f.commit();
}

QString XmlEscape(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

// Desktop entry Exec values quote the program path. Inside the quotes '"', '`', '$' and
// '\\' take a backslash, and the value's own string escaping doubles every backslash again.
QString DesktopExecQuote(const QString& path) {
  // The path a$b%c becomes "a\\$b%%c" with its quotes. A percent sign is doubled because a single
  // one starts a field code such as %f, and one backslash in the path becomes four.
  QString out = "\"";
  for (QChar c : path) {
    if (c == '\\') { out += "\\\\\\\\"; continue; }
    if (c == '"' || c == '`' || c == '$') out += "\\\\";
    if (c == '%') { out += "%%"; continue; }
    out += c;
  }
  return out + "\"";
}
}  // namespace

std::string UserDataFolder() {
  QByteArray xdg = qgetenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask, and the home folder
  // is used instead.
  if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg))) return xdg.toStdString();
  return (QDir::homePath() + "/.local/share").toStdString();
}

bool RegisterShellFileTypes(const std::string& desktopId, const std::string& appName, const std::string& programPath,
                            const std::vector<CShellFileType>& types, const std::vector<unsigned char>& iconPng) {
  QString data = QString::fromStdString(UserDataFolder());
  QString id = QString::fromStdString(desktopId);

  QString mimeTypes;
  // Each type is closed by a semicolon, the last one too, which is the list form of desktop
  // entries.
  for (const auto& t : types) mimeTypes += QString::fromStdString(t.mimeType) + ";";
  QString exec = DesktopExecQuote(QString::fromStdString(programPath));
  QString desktop = "[Desktop Entry]\nType=Application\nName=" + QString::fromStdString(appName) + "\nExec=" + exec +
                    " %f\n" + (iconPng.empty() ? QString() : "Icon=" + id + "\n") +
                    "Terminal=false\nCategories=AudioVideo;Audio;Music;\nMimeType=" + mimeTypes +
                    "\nActions=Print;\n\n[Desktop Action Print]\nName=Print\nExec=" + exec + " /p %f\n";

  QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  for (const auto& t : types) {
    xml += "  <mime-type type=\"" + XmlEscape(t.mimeType) + "\">\n    <comment>" + XmlEscape(t.comment) + "</comment>\n";
    if (!iconPng.empty()) xml += "    <generic-icon name=\"" + id.toHtmlEscaped() + "\"/>\n";
    for (const auto& e : t.extensions) xml += "    <glob pattern=\"*." + XmlEscape(e) + "\"/>\n";
    xml += "  </mime-type>\n";
  }
  xml += "</mime-info>\n";

  QString mimeFolder = data + "/mime";
  bool ok = WriteIfChanged(data + "/applications/" + id + ".desktop", desktop.toUtf8());
  if (!iconPng.empty())
    ok = WriteIfChanged(data + "/icons/hicolor/64x64/apps/" + id + ".png",
                        QByteArray(reinterpret_cast<const char*>(iconPng.data()), static_cast<int>(iconPng.size()))) && ok;
  QString xmlPath = mimeFolder + "/packages/" + id + ".xml";
  // The old package must be read before the write below, since WriteIfChanged returns true for
  // both an unchanged and a rewritten file.
  QFile before(xmlPath);
  bool existed = before.exists();
  QByteArray old;
  if (before.open(QIODevice::ReadOnly)) old = before.readAll();
  ok = WriteIfChanged(xmlPath, xml.toUtf8()) && ok;
  // Rebuild the user's MIME database when our types changed, if the tool is installed.
  if (ok && (!existed || old != xml.toUtf8())) {
    QString tool = QStandardPaths::findExecutable("update-mime-database");
    // Started detached, so the caller doesn't wait, and neither a missing tool nor its outcome
    // changes the result.
    if (!tool.isEmpty()) QProcess::startDetached(tool, {mimeFolder});
  }
  return ok;
}
