#pragma once
// Layer markers: entries of a symbol list that make their owner draw its own contents at
// that place of the list, so other symbols can lie above or below them. The staves layer
// belongs to a page, the owner-draw marker to a fretboard diagram.
#include "model/symbols/symbol.h"

// What a staves layer asks of the page that holds it.
class CStavesLayerOwner {
public:
  virtual ~CStavesLayerOwner() = default;
  virtual void DrawStaves(CDC* dc) = 0;
};

// Answers "CQVXSymbol", as the base does. Its record is the type byte alone.
class CStavesLayerSymbol : public CQVXSymbol {
public:
  CStavesLayerSymbol() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::StavesLayer)) {}
  // Draws the owner page's staves; under any other owner nothing.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  BOOL Load(CArchive& ar) override { return TRUE; }
  BOOL Save(CArchive& ar) const override;
};

// Answers "CQVXSymbol", as the base does. Its record is the type byte and the position.
class COwnerDrawSymbol : public CQVXSymbol {
public:
  COwnerDrawSymbol();
  // Asks the owner symbol to draw its layer; under any other owner nothing.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;
};

// True unless the record type is a layer marker that does not belong under this owner:
// a staves layer only on a page, an owner-draw marker only in a fretboard diagram.
bool LayerMarkerFitsOwner(std::uint8_t type, const CObject* owner);
