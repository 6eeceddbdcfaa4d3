/*
 * Turns a type id into a new symbol of the matching class, for both reading records and copying
 * lists. The result holds just its defaults; the caller fills it with Load or CopyFrom and then
 * sets the owner.
 */
#include "model/symbols/symbol.h"

#include "model/chord.h"
#include "model/grace.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/bracket_graphic.h"
#include "model/symbols/chord_text.h"
#include "model/symbols/crescendo.h"
#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/freehand_graphic.h"
#include "model/symbols/layer_symbols.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/music_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/slide_symbol.h"
#include "model/symbols/slur_symbol.h"
#include "model/symbols/text_symbol.h"

// Each class of the table gets its case here as it is built; until then, and for every id
// that names no class, the record is read as a plain symbol.
std::unique_ptr<CQVXSymbol> CreateSymbolByType(std::uint8_t type) {
  // The enum has a fixed underlying type, so casting a byte it does not list, such as 9 or 14, is
  // well defined and reaches the default.
  switch (static_cast<SymbolType>(type)) {
    case SymbolType::MusicSymbol: return std::make_unique<CQVXMusicSymbol>();
    case SymbolType::Text: return std::make_unique<CQVXText>();
    case SymbolType::Slide: return std::make_unique<CQVXSlideSymbol>();
    case SymbolType::Bend: return std::make_unique<CQVXBendSymbol>();
    case SymbolType::Slur: return std::make_unique<CQVXSlur>();
    case SymbolType::Grace: return std::make_unique<CQVXGrace>();
    case SymbolType::Crescendo: return std::make_unique<CQVXCrescendo>();
    case SymbolType::Chord: return std::make_unique<CQVXChord>();
    case SymbolType::ChordText: return std::make_unique<CQVXChordText>();
    case SymbolType::FbdSymbol: return std::make_unique<CQVXFbdSymbol>();
    case SymbolType::Line: return std::make_unique<CQVXLine>();
    case SymbolType::Rectangle: return std::make_unique<CQVXRectangle>();
    case SymbolType::Ellipse: return std::make_unique<CQVXEllipse>();
    case SymbolType::StavesLayer: return std::make_unique<CStavesLayerSymbol>();
    case SymbolType::OwnerDraw: return std::make_unique<COwnerDrawSymbol>();
    case SymbolType::Freehand: return std::make_unique<CFreehandGraphic>();
    case SymbolType::Bracket: return std::make_unique<CBracketGraphic>();
    default:
      break;
  }
  // The base constructor that takes a type is protected, so make_unique cannot call it directly;
  // this local class opens it. Passing the id on matters because Load does not read it and
  // SaveHeader writes m_type: a record of type 9 is saved as type 9 again.
  struct PlainSymbol : CQVXSymbol {
    explicit PlainSymbol(std::uint8_t t) : CQVXSymbol(t) {}
  };
  return std::make_unique<PlainSymbol>(type);
}
