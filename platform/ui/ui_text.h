#pragma once
// The program's 8-bit text as the widgets show it, and back; paths, which are the
// system's own bytes (UTF-8), have their own pair and never pass through 8-bit text.
#include <QFile>
#include <QString>
#include <string>
#include <string_view>

#include "platform/core/bytestring.h"

inline QString ToUi(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
inline CString FromUi(const QString& s) { return CString(Utf8ToCp1252(s.toStdString())); }

inline QString PathToUi(std::string_view path) {
  return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
inline std::string PathFromUi(const QString& path) { return QFile::encodeName(path).toStdString(); }
