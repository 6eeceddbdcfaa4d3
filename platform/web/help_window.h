#pragma once
// The help viewer: one top-level window showing topics of a compiled help file.
#include <QString>

class CWebBrowser;

// Shows the topic (an internal path; empty: the file's default topic) of the help file
// in the help window, opening the window when it is not open. False when the file is
// missing (nothing is shown then).
bool ShowHelpTopic(const QString& helpFile, const QString& topic);
// The help window's browser while it is open, else null (for tests).
CWebBrowser* GetHelpBrowser();
