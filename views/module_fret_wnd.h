#pragma once
// The fretboard pane's neck: small picture markers with note names, either shown over the
// neck until erased or baked into the neck's picture until it is drawn again.
#include <QImage>
#include <array>
#include <map>

#include "widgets/fretboard_wnd.h"

class QPainter;

class CModuleFretWnd : public CFretboardWnd {
public:
  static constexpr int kSpriteWidth = 20, kSpriteHeight = 15;
  static constexpr int kSpriteCount = 21;
  // Sprite cells.
  enum Sprite {
    kThumb = 5,
    kPlainNote = 6,
    kPickP = 7, kPickM = 8, kPickI = 9, kPickA = 10,
    kDownStroke = 11, kUpStroke = 12,
    kRightDigit0 = 14,
    kSongNote = 19,
    kNoRightFinger = 20,
  };

  explicit CModuleFretWnd(QWidget* parent = nullptr);

  void SetFretPositions(int firstX, bool shrink, int minWidth) override;
  // The left x of a marker in each fret cell, 9 pixels left of the cell's centre.
  const std::array<int, kPositions>& GetMarkerX() const { return m_markerX; }
  // A marker over the neck (show) or its removal; the text in the bold marker font.
  void DrawNoteMarker(int string, int fret, const CString& text, bool show, int sprite, COLORREF textColor);
  void DrawSprite(int string, int fret, bool show, int sprite) { DrawNoteMarker(string, fret, CString(), show, sprite, 0); }
  // A marker drawn into the neck's picture, with the text in black.
  void BakeMarker(int string, int fret, const CString& text, int sprite);
  void Refresh() { update(); }
  // Takes every marker shown over the neck away (the baked ones stay).
  void ClearShown() {
    m_shown.clear();
    update();
  }
  // The sprite of a shown marker at the cell, or -1.
  int GetShownSprite(int string, int fret) const;
  // Keys typed on the neck go to the owner.
  std::function<void(QKeyEvent*)> m_onKey;

protected:
  void ClearMarkers() override {
    CFretboardWnd::ClearMarkers();
    m_shown.clear();
  }
  void PaintOverlay(QImage& frame) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct Shown {
    int sprite;
    CString text;
    COLORREF color;
  };
  void ComputeMarkerX();
  void PaintSprite(QPainter& painter, int x, int y, int sprite, const CString& text, COLORREF color, bool bold) const;

  std::array<int, kPositions> m_markerX{};
  QImage m_sprites;
  std::map<std::pair<int, int>, Shown> m_shown;  // (string, fret)
};

// The picture strip: 21 cells of 20 x 15 with transparency.
QImage MakeFretSpriteStrip();
