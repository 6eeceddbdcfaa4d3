#pragma once
// The program's 8-bit text as the widgets show it, and back.
#include <QString>

#include "platform/core/bytestring.h"

inline QString ToUi(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
inline CString FromUi(const QString& s) { return CString(Utf8ToCp1252(s.toStdString())); }
