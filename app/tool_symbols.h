#pragma once
// The symbols the editing tools place: made from a tool's prototype description.
#include <memory>

#include "views/tool_state.h"

class CQVXSymbol;

// The symbol type id of a class name the tools use (0, the music glyph, for others).
std::uint8_t ToolSymbolType(const CString& className);
// A new symbol of the prototype's class with its settings. Classes of the song model
// that do not exist yet come out as plain symbols of their type id.
std::unique_ptr<CQVXSymbol> MakeToolSymbol(const CToolPrototype& prototype);
