#pragma once
// The base of the shapes a user draws as plain graphics (lines, rectangles, ellipses,
// bar-ending brackets, freehand strokes) and of the chord and fretboard diagrams.
// Editing a graphic's properties opens the colour dialog.
#include <cstdint>

#include "model/symbols/symbol.h"

class CQVXGraphic : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXGraphic, CQVXSymbol)
public:
  CQVXGraphic() = default;

  // Runs the colour dialog on this symbol; the dialog writes into the symbol's fields
  // when the user confirms. The arguments are not used. Returns 0.
  int EditProperties(int x, int y, CWnd* parent) override;

  // The modal colour dialog, installed by the application; until then editing changes
  // nothing. It knows lines, rectangles and ellipses and leaves other graphics alone.
  using ColorDialogHook = void (*)(CQVXGraphic& graphic);
  static ColorDialogHook SetColorDialogHook(ColorDialogHook hook);

protected:
  explicit CQVXGraphic(std::uint8_t type) : CQVXSymbol(type) {}
};
