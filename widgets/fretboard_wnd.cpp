/*
 * Draws a guitar neck and reports which cell the mouse presses, drags over and releases. The bare
 * neck is painted once into m_board, unscrolled; Render copies the part from the start fret on and
 * lays the markers and overlays on top. The table m_fretX of right edges serves drawing, hit
 * testing and scrolling alike, so a change to it must be followed by Redraw, which also drops the
 * markers. Presses call the owner at once, while drag and release messages are queued in order.
 */
#include "widgets/fretboard_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "platform/ui/mouse_loop.h"

#include "model/theory/music_theory.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/painter_device.h"

namespace {
constexpr int kBoardWidth = 1200, kBoardHeight = 120;
constexpr int kFirstX = 36, kFirstWidth = 43;
constexpr int kTop = 5, kBottom = 96;
}  // namespace

CFretboardWnd::CFretboardWnd(QWidget* parent) : QWidget(parent), m_board(kBoardWidth, kBoardHeight, QImage::Format_RGB32) {
  // Each fret 97% of the one before it.
  m_fretX[0] = kFirstX;
  int w = kFirstWidth;
  for (int i = 1; i < kPositions; ++i) {
    m_fretX[static_cast<std::size_t>(i)] = m_fretX[static_cast<std::size_t>(i - 1)] + w;
    // Truncated at each step, so the widths run 43, 41, 39 and the edges 36, 79, 120, 159.
    w = static_cast<int>(w * 0.97);
  }
  setFocusPolicy(Qt::ClickFocus);
  Redraw();
}

CFretboardWnd::~CFretboardWnd() = default;

void CFretboardWnd::HitTest(int& string, int& fret, QPoint point) const {
  // Finds the first position whose right edge lies beyond the point. With the constructor's table
  // and start fret 3 the shift is 120, so x 10 is left of 159 - 120 = 39 and gives fret 3.
  const int s = ShiftX();
  fret = m_startFret;
  while (fret < kPositions && point.x() >= m_fretX[static_cast<std::size_t>(fret)] - s) ++fret;
  // Past the last edge the search ends at 25, which becomes 24. Points outside the window thus
  // still give a valid cell.
  fret = std::clamp(fret, 0, kMaxFret);
  string = std::clamp(point.y() / kStringSpacing, 0, kStrings - 1);
}

// Requests no repaint; the new position shows at the next paint.
void CFretboardWnd::SetStartFret(int fret) { m_startFret = std::clamp(fret, 0, kMaxFret); }

void CFretboardWnd::SetFretPositions(int firstX, bool shrink, int minWidth) {
  m_fretX[0] = firstX;
  int c = firstX;
  for (int i = 1; i < kPositions; ++i) {
    // With firstX 40, shrink and minWidth 39 the widths are 40, 39, 39 and the edges 40, 80, 119,
    // 158: c goes on shrinking below the minimum, but the width does not.
    m_fretX[static_cast<std::size_t>(i)] = m_fretX[static_cast<std::size_t>(i - 1)] + std::max(c, minWidth);
    if (shrink) c = static_cast<int>(c * 0.98);
  }
  Redraw();
}

void CFretboardWnd::Redraw() {
  // When the constructor calls Redraw, this runs the base version, as a derived override is not
  // yet active.
  ClearMarkers();
  m_board.fill(Qt::black);
  CImageDC dc(&m_board);
  DrawBoard(dc);
  update();
}

void CFretboardWnd::DrawNote(int string, int fret, const CString& text, COLORREF color) {
  m_markers.push_back({string, fret, text, color});
  update();
}

void CFretboardWnd::DrawBoard(CDC& dc) const {
  const int x0 = m_fretX[0];
  const int boardRight = m_fretX[kMaxFret];
  CPen noPen(PS_NULL, 0, 0);
  CPen* oldPen = dc.SelectObject(&noPen);
  dc.FillSolidRect(0, 0, 1000, 1000, m_background);
  dc.FillSolidRect(0, 0, x0, 101, m_head);
  CBrush back(m_background);
  CBrush* oldBrush = dc.SelectObject(&back);
  // These two ellipses, in the background colour and centred on x0, round off the head's upper and
  // lower edges. The fingerboard is filled afterwards so that it covers the overlap.
  dc.Ellipse(0, -5, 2 * x0, 5);
  dc.Ellipse(0, 96, 2 * x0, 106);
  dc.FillSolidRect(CRect(x0 / 2, kTop, boardRight, kBottom), m_fingerboard);
  dc.FillSolidRect(CRect(x0 - 3, kTop, x0 + 3, kBottom), RGB(255, 255, 255));
  auto line = [&dc](int x1, int y1, int x2, int y2, int width, COLORREF c) {
    CPen pen(PS_SOLID, width, c);
    CPen* old = dc.SelectObject(&pen);
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    dc.SelectObject(old);
  };
  for (int i = 1; i < kPositions; ++i) {
    const int x = m_fretX[static_cast<std::size_t>(i)];
    line(x + 1, kTop, x + 1, kBottom, 2, RGB(0x6E, 0x6E, 0x6E));
    line(x, kTop, x, kBottom, 1, RGB(0xB4, 0xB4, 0xB4));
    line(x + 2, kTop, x + 2, kBottom, 1, RGB(0x28, 0x28, 0x28));
  }
  dc.SelectStockObject(WHITE_BRUSH);
  for (int i = 1; i < kPositions; ++i) {
    const int x = m_fretX[static_cast<std::size_t>(i)];
    // The middle of the cell: fret 3 between edges 120 and 159 gives 140. Frets 12 and 24 have k 0
    // and get the double dots.
    const int m = x - (x - m_fretX[static_cast<std::size_t>(i - 1)]) / 2;
    const int k = i % 12;
    if (k == 3 || k == 5 || k == 7 || k == 9) {
      dc.Ellipse(m - 4, 46, m + 5, 55);
      dc.Ellipse(m - 3, 99, m + 4, 106);
    } else if (k == 0) {
      dc.Ellipse(m - 4, 30, m + 5, 39);
      dc.Ellipse(m - 4, 62, m + 5, 71);
      dc.Ellipse(m - 8, 99, m - 1, 106);
      dc.Ellipse(m + 2, 99, m + 9, 106);
    }
  }
  for (int i = 0; i < kStrings; ++i) {
    const int y = 10 + kStringSpacing * i;
    if (i < 3) {
      line(0, y + 1, boardRight, y + 1, 1, RGB(0x28, 0x28, 0x28));
    } else {
      line(0, y + 1, boardRight, y + 1, 2, RGB(0x6E, 0x6E, 0x6E));
      line(0, y + 2, boardRight, y + 2, 1, RGB(0x28, 0x28, 0x28));
      if (i == 5) line(0, y + 3, boardRight, y + 3, 1, RGB(0x28, 0x28, 0x28));
    }
    line(0, y, boardRight, y, 1, RGB(0xDC, 0xDC, 0xDC));
  }
  // The original pen and brush go back before the local ones are destroyed.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

void CFretboardWnd::DrawMarker(CDC& dc, int string, int fret, const CString& text, COLORREF color) const {
  fret = std::clamp(fret, 0, kMaxFret);
  const int cellLeft = fret == 0 ? 0 : m_fretX[static_cast<std::size_t>(fret - 1)];
  const int cellWidth = m_fretX[static_cast<std::size_t>(fret)] - cellLeft;
  // Centres the marker in its cell, then shifts it like the neck: fret 1 spans 36 to 79, so left
  // is 36 + (43 - 23) / 2 = 46. Markers before the start fret land left of the window.
  const int left = cellLeft + (cellWidth - kMarkerWidth) / 2 - ShiftX();
  const int top = kStringSpacing * string + 2;
  CBrush brush(color == 0 ? kMarkerColor : color);
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  CBrush* oldBrush = dc.SelectObject(&brush);
  CPen* oldPen = dc.SelectObject(&pen);
  dc.Ellipse(left, top, left + kMarkerWidth, top + kMarkerHeight);
  const CString label = text.IsEmpty() ? CMusicTheory::GetNoteName(m_tuning.GetStringNote(string) + fret, 0) : text;
  LOGFONT lf;
  lf.lfHeight = -14;
  lf.lfWeight = FW_NORMAL;
  lf.SetFaceName(kMusicFontFace);
  CFont font;
  font.CreateFontIndirect(&lf);
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.TextOut(left + 12, top, std::string_view(label));
  dc.SelectObject(oldFont);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

QImage CFretboardWnd::Render() {
  // A zero-sized QImage would be null and could not be painted on, hence the minimum of 1.
  QImage frame(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  frame.fill(Qt::white);
  {
    // The block ends this painter before the next step draws on the frame, as Qt allows one active
    // painter per image.
    QPainter p(&frame);
    p.drawImage(QPoint(0, 0), m_board, QRect(ShiftX(), 0, frame.width(), frame.height()));
  }
  {
    CImageDC dc(&frame);
    for (const Marker& m : m_markers) DrawMarker(dc, m.string, m.fret, m.text, m.color);
    DrawOverlay(dc);
  }
  PaintOverlay(frame);
  return frame;
}

void CFretboardWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), Render());
}

void CFretboardWnd::mousePressEvent(QMouseEvent* event) {
  const bool right = event->button() == Qt::RightButton;
  if (!right && event->button() != Qt::LeftButton) return;
  if (!right) setFocus();
  int string = 0, fret = 0;
  HitTest(string, fret, event->position().toPoint());
  m_pressedString = string;
  m_pressedFret = fret;
  m_buttonState = right ? 2 : 1;
  if (m_onPress) m_onPress(string, fret, right);
  // For string 2, fret 5 and the right button the packed cell is 0x10052.
  if (m_onCell) m_onCell(kMsgPress, PackCell(string, fret, false, right ? 1 : 0), KeyStateFlags());
}

void CFretboardWnd::Post(UINT message, WPARAM cell, LPARAM flags) {
  if (!m_onCell) return;
  // The timer is tied to this widget, so a pending message dies with it. m_onCell is tested again
  // because the owner may have cleared it meanwhile.
  QTimer::singleShot(0, this, [this, message, cell, flags] {
    if (m_onCell) m_onCell(message, cell, flags);
  });
}

void CFretboardWnd::mouseMoveEvent(QMouseEvent* event) {
  if (m_buttonState == 0) return;
  int string = 0, fret = 0;
  HitTest(string, fret, event->position().toPoint());
  if (string == m_pressedString && fret == m_pressedFret) return;
  const int button = m_buttonState - 1;
  const LPARAM flags = KeyStateFlags();
  // The old cell is released before the new one is pressed. Moving from fret 3 to 4 on string 1
  // with the left button sends 0x1031, then 0x1041; m_onPress is not called for these.
  Post(kMsgRelease, PackCell(m_pressedString, m_pressedFret, true, button), flags);
  Post(kMsgPress, PackCell(string, fret, true, button), flags);
  m_pressedString = string;
  m_pressedFret = fret;
}

void CFretboardWnd::mouseReleaseEvent(QMouseEvent* event) {
  const bool right = event->button() == Qt::RightButton;
  if (m_buttonState == 0 || (!right && event->button() != Qt::LeftButton)) return;
  // The first release of either button ends the press; a later one finds 0 and is ignored.
  m_buttonState = 0;
  int string = 0, fret = 0;
  HitTest(string, fret, event->position().toPoint());
  m_pressedString = string;
  m_pressedFret = fret;
  // Queued behind the pairs of the drag, so that the release comes last.
  Post(kMsgRelease, PackCell(string, fret, false, right ? 1 : 0), KeyStateFlags());
}
