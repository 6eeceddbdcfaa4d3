/*
 * Reads and writes profile values through one QSettings object that is opened on first use and
 * shared under gLock. The public functions take the lock before they call Settings(), which does
 * no locking itself. 8-bit text becomes UTF-8 on the way in and code page 1252 again on the way
 * out, while file names skip that conversion. Writes and removals sync at once and report the
 * QSettings status.
 */
#include "platform/core/profile.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {
std::mutex gLock;
std::unique_ptr<QSettings> gSettings;
std::string gOverride;

std::string DefaultPath() {
  // An empty QVX20_PROFILE counts as unset.
  if (const char* env = std::getenv("QVX20_PROFILE"); env && *env) return env;
  QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (dir.isEmpty()) dir = QString::fromLocal8Bit(qgetenv("HOME")) + "/.config";
  return (dir + "/Veskar Music/QVX20.ini").toStdString();
}

QSettings& Settings() {
  if (!gSettings) {
    std::string path = gOverride.empty() ? DefaultPath() : gOverride;
    gSettings = std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
  }
  return *gSettings;
}

QString Key(std::string_view section, std::string_view key) {
  return QString::fromUtf8(Cp1252ToUtf8(section)) + '/' + QString::fromUtf8(Cp1252ToUtf8(key));
}
}  // namespace

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) {
  std::lock_guard g(gLock);
  QVariant v = Settings().value(Key(section, key));
  // A missing key gives an invalid QVariant, which tells it apart from a stored 0 or empty text.
  if (!v.isValid()) return defaultValue;
  // Like the registry's text values: a leading number counts, anything else is 0.
  return std::atoi(v.toString().toUtf8().constData());
}

CString GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue) {
  std::lock_guard g(gLock);
  QVariant v = Settings().value(Key(section, key));
  if (!v.isValid()) return CString(defaultValue);
  return CString(Utf8ToCp1252(v.toString().toStdString()));
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value) {
  std::lock_guard g(gLock);
  // Stored as decimal text, the form GetProfileInt parses back.
  Settings().setValue(Key(section, key), QString::number(value));
  Settings().sync();
  return Settings().status() == QSettings::NoError;
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value) {
  std::lock_guard g(gLock);
  Settings().setValue(Key(section, key), QString::fromStdString(Cp1252ToUtf8(value)));
  Settings().sync();
  return Settings().status() == QSettings::NoError;
}

std::string GetProfileFileName(std::string_view section, std::string_view key, std::string_view defaultPath) {
  std::lock_guard g(gLock);
  QVariant v = Settings().value(Key(section, key));
  if (!v.isValid()) return std::string(defaultPath);
  return v.toString().toStdString();
}

bool WriteProfileFileName(std::string_view section, std::string_view key, std::string_view path) {
  std::lock_guard g(gLock);
  Settings().setValue(Key(section, key), QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
  Settings().sync();
  return Settings().status() == QSettings::NoError;
}

bool DeleteProfileKey(std::string_view section, std::string_view key) {
  std::lock_guard g(gLock);
  Settings().remove(Key(section, key));
  Settings().sync();
  return Settings().status() == QSettings::NoError;
}

std::string GetProfilePath() {
  std::lock_guard g(gLock);
  return Settings().fileName().toStdString();
}

void SetProfilePath(const std::string& path) {
  std::lock_guard g(gLock);
  // The next access opens the new path. Destroying the old object first writes out its pending
  // changes to the old file.
  gSettings.reset();
  gOverride = path;
}
