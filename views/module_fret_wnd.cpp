/*
 * Paints the neck's picture markers from a strip of sprites drawn once at construction.
 * DrawNoteMarker keeps its markers in a map by cell, and PaintOverlay lays them over each frame;
 * BakeMarker paints straight into the board picture instead. Both place sprites by m_markerX,
 * which has to be worked out again whenever the fret edges change.
 */
#include "views/module_fret_wnd.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "platform/gdi/gdi_objects.h"

// The cell order has to match the Sprite enum, since PaintSprite cuts cells out by index. Cell 13
// is left transparent.
QImage MakeFretSpriteStrip() {
  using S = CModuleFretWnd;
  QImage strip(S::kSpriteWidth * S::kSpriteCount, S::kSpriteHeight, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font;
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  auto cell = [&](int k, QColor fill, const char* label) {
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside its own
    // cell.
    const QRectF r(k * S::kSpriteWidth + 0.5, 0.5, S::kSpriteWidth - 1, S::kSpriteHeight - 1);
    p.setPen(QPen(QColor(20, 20, 20), 1));
    p.setBrush(fill);
    p.drawEllipse(r);
    if (label && *label) {
      p.setPen(Qt::black);
      p.drawText(r, Qt::AlignCenter, QString::fromLatin1(label));
    }
  };
  const char* digits[] = {"0", "1", "2", "3", "4"};
  for (int k = 0; k < 5; ++k) cell(k, QColor(255, 170, 60), digits[k]);
  cell(S::kThumb, QColor(255, 170, 60), "T");
  cell(S::kPlainNote, QColor(190, 35, 35), "");  // dark: the pressed note's name and fingers are light
  cell(S::kPickP, QColor(120, 220, 120), "p");
  cell(S::kPickM, QColor(120, 220, 120), "m");
  cell(S::kPickI, QColor(120, 220, 120), "i");
  cell(S::kPickA, QColor(120, 220, 120), "a");
  cell(S::kDownStroke, QColor(120, 220, 120), "v");
  cell(S::kUpStroke, QColor(120, 220, 120), "^");
  for (int k = 0; k < 5; ++k) cell(S::kRightDigit0 + k, QColor(120, 220, 120), digits[k]);
  cell(S::kSongNote, QColor(170, 200, 235), "");
  cell(S::kNoRightFinger, QColor(200, 255, 200), "");
  return strip;
}

CModuleFretWnd::CModuleFretWnd(QWidget* parent) : CFretboardWnd(parent), m_sprites(MakeFretSpriteStrip()) {
  // A virtual call from the base constructor would not reach this class's SetFretPositions, so the
  // columns are computed here.
  ComputeMarkerX();
}

void CModuleFretWnd::ComputeMarkerX() {
  const auto& x = GetFretX();
  m_markerX[0] = x[0] / 2 - 9;
  // With fret edges at 30 and 70 the centre is 50 and the marker starts at 41.
  for (std::size_t i = 1; i < kPositions; ++i) m_markerX[i] = x[i - 1] + (x[i] - x[i - 1]) / 2 - 9;
}

void CModuleFretWnd::SetFretPositions(int firstX, bool shrink, int minWidth) {
  // The base has to move the fret edges first, because the marker columns are derived from them.
  CFretboardWnd::SetFretPositions(firstX, shrink, minWidth);
  ComputeMarkerX();
}

void CModuleFretWnd::PaintSprite(QPainter& p, int x, int y, int sprite, const CString& text, COLORREF color,
                                 bool bold) const {
  sprite = std::clamp(sprite, 0, kSpriteCount - 1);
  p.drawImage(QPoint(x, y), m_sprites, QRect(sprite * kSpriteWidth, 0, kSpriteWidth, kSpriteHeight));
  if (text.IsEmpty()) return;
  QFont font(QString::fromLatin1(kMusicFontFace));
  font.setPixelSize(11);
  font.setBold(bold);
  p.setFont(font);
  p.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
  // The text box reaches 10 pixels past the sprite on both sides, so a name wider than the sprite
  // stays centred on it.
  p.drawText(QRect(x - 10, y, 40, kSpriteHeight), Qt::AlignHCenter | Qt::AlignVCenter, QString::fromLatin1(text.c_str()));
}

void CModuleFretWnd::DrawNoteMarker(int string, int fret, const CString& text, bool show, int sprite,
                                    COLORREF textColor) {
  // A cell holds one shown marker, so showing another there replaces it. Out-of-range positions
  // land on the nearest cell.
  const auto key = std::make_pair(std::clamp(string, 0, kStrings - 1), std::clamp(fret, 0, kMaxFret));
  if (show) m_shown[key] = {sprite, text, textColor};
  else m_shown.erase(key);
  update();
}

int CModuleFretWnd::GetShownSprite(int string, int fret) const {
  auto it = m_shown.find({string, fret});
  return it == m_shown.end() ? -1 : it->second.sprite;
}

void CModuleFretWnd::BakeMarker(int string, int fret, const CString& text, int sprite) {
  fret = std::clamp(fret, 0, kMaxFret);
  QPainter p(&Board());
  // The board picture holds the whole neck, so no start-fret shift is applied here, unlike in
  // PaintOverlay.
  PaintSprite(p, m_markerX[static_cast<std::size_t>(fret)], kStringSpacing * string + 2, sprite, text, RGB(0, 0, 0),
              false);
  update();
}

void CModuleFretWnd::PaintOverlay(QImage& frame) {
  if (m_shown.empty()) return;
  QPainter p(&frame);
  for (const auto& [cell, m] : m_shown)
    PaintSprite(p, m_markerX[static_cast<std::size_t>(cell.second)] - ShiftX(), kStringSpacing * cell.first + 2,
                m.sprite, m.text, m.color, true);
}

void CModuleFretWnd::keyPressEvent(QKeyEvent* event) {
  // Once the owner has set a handler, the base class no longer sees the keys.
  if (m_onKey) {
    m_onKey(event);
    return;
  }
  CFretboardWnd::keyPressEvent(event);
}
