/*
 * Turns the description of an editing tool into a new symbol. MakeToolSymbol gets the type id for
 * the class name from ToolSymbolType, has CreateSymbolByType build the object and then applies the
 * settings the prototype carries. A setting left at its unset value is skipped, so the symbol
 * keeps what it was created with.
 */
#include "app/tool_symbols.h"

#include <string_view>

#include "model/symbols/bend_symbol.h"
#include "model/symbols/crescendo.h"
#include "model/symbols/slide_symbol.h"
#include "model/symbols/slur_symbol.h"
#include "model/symbols/symbol.h"
#include "model/symbols/text_symbol.h"

std::uint8_t ToolSymbolType(const CString& className) {
  static const struct {
    std::string_view name;
    SymbolType type;
  } kTypes[] = {
      {"CQVXMusicSymbol", SymbolType::MusicSymbol}, {"CQVXText", SymbolType::Text},
      {"CQVXSlideSymbol", SymbolType::Slide},       {"CQVXBendSymbol", SymbolType::Bend},
      {"CQVXSlur", SymbolType::Slur},               {"CQVXGrace", SymbolType::Grace},
      {"CQVXCrescendo", SymbolType::Crescendo},     {"CQVXChord", SymbolType::Chord},
      {"CQVXChordText", SymbolType::ChordText},     {"CQVXFbdSymbol", SymbolType::FbdSymbol},
      {"CQVXLine", SymbolType::Line},               {"CQVXRectangle", SymbolType::Rectangle},
      {"CQVXEllipse", SymbolType::Ellipse},         {"CBracketGraphic", SymbolType::Bracket},
  };
  for (const auto& t : kTypes)
    if (className == t.name) return static_cast<std::uint8_t>(t.type);
  // A name that matches no entry, an empty one included, ends here.
  return static_cast<std::uint8_t>(SymbolType::MusicSymbol);
}

std::unique_ptr<CQVXSymbol> MakeToolSymbol(const CToolPrototype& p) {
  std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(ToolSymbolType(p.className));
  // A negative code means none was given, while 0 is a real code and is set. The cast keeps only
  // the low eight bits.
  if (p.charCode >= 0) s->SetCharCode(static_cast<std::uint8_t>(p.charCode));
  if (p.size != CSize()) s->SetSize(p.size);
  // Each cast from here on yields null when the symbol is not of that class, so a setting meant
  // for another class has no effect.
  if (auto* hairpin = dynamic_cast<CQVXCrescendo*>(s.get()); hairpin && !p.direction.empty())
    hairpin->SetDirection(p.direction);
  if (auto* slur = dynamic_cast<CQVXSlur*>(s.get()); slur && !p.direction.empty()) slur->SetDirection(p.direction);
  if (auto* slide = dynamic_cast<CQVXSlideSymbol*>(s.get()); slide && !p.direction.empty())
    slide->SetDirection(p.direction);
  if (auto* bend = dynamic_cast<CQVXBendSymbol*>(s.get()); bend && p.bendKind >= 0)
    bend->SetBendKind(static_cast<std::uint8_t>(p.bendKind));
  if (auto* text = dynamic_cast<CQVXText*>(s.get()); text && p.emptyText) text->SetText("");
  return s;
}
