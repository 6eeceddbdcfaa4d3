#pragma once
// The web engine, loaded once when the first browser or help window needs it: the module
// beside the program, with the store scheme served from the program's compiled files.
#include <QString>

#include "platform/web/web_engine_api.h"

namespace qvx::web {

// The engine, or null when it cannot start (the reason in *error).
IWebEngine* GetWebEngine(QString* error = nullptr);
// Tests: an engine in place of the module (null: the module again).
void SetWebEngine(IWebEngine* engine);
// Whether the module has been loaded in this process.
bool IsWebEngineLoaded();

}  // namespace qvx::web
