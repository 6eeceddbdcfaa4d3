#pragma once
// The song's music fonts as the track and event drawings select them: the document's own
// font of a size, or, without a document, one made like it.
#include "model/document.h"

class CFont;

// local holds the font made when the document has none.
CFont* SongFont(CQVX20Doc* doc, CQVX20Doc::FontIndex index, CFont& local);
