// Running a page's script and waiting on the engine, for the browser tests.
#pragma once

#include <functional>

#include <QString>
#include <QVariant>

class QWebEnginePage;

// The script's value, or an invalid one after 10 s.
QVariant RunPageScript(QWebEnginePage* page, const QString& script);

// Lets the engine work in steps of stepMs until the condition holds; false after limitMs.
bool WaitUntil(const std::function<bool()>& condition, int limitMs, int stepMs);
