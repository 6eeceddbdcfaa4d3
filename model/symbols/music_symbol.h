#pragma once
// One character of the music font placed at a point: dynamics, articulations, tremolo
// marks and the other single-glyph marks. Its record is the common header alone.
#include "model/symbols/symbol.h"

class CQVXMusicSymbol : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXMusicSymbol, CQVXSymbol)
public:
  static constexpr int kTrackerMargin = 4;  // device pixels around the measured glyph

  CQVXMusicSymbol() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::MusicSymbol)) {}

  // State 0 also empties the tracker rectangle.
  void Select(int state) override;
  // Draws the char code in the font the caller has selected.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
};
