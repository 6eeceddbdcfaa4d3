/*
 * Paints a guitar neck into an image the window keeps, and turns mouse positions on it into string
 * and fret pairs for the owner. The image holds what lasts, the neck and the marked string lines;
 * note markers live in a list and are laid over a copy of the image at each paint. Cells and
 * markers are placed in board pixels and shifted left by GetBaseX, so drawing and hit testing
 * agree on the first shown fret. Create has to run before mouse input, since it stores the owner
 * that gets the messages.
 */
#include "controls/fretboard_wnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "model/theory/music_theory.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/music_font.h"
#include "platform/gdi/painter_device.h"

namespace qvxtools {

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(110, 110, 110);
constexpr COLORREF kLightGrey = RGB(180, 180, 180);
constexpr COLORREF kDarkGrey = RGB(40, 40, 40);
constexpr COLORREF kStringTop = RGB(220, 220, 220);
constexpr COLORREF kStringMark = RGB(255, 0, 0);
constexpr int kTop = 5;      // the fingerboard's top and bottom
constexpr int kBottom = 96;

void Line(CDC& dc, int x1, int y1, int x2, int y2, int width, COLORREF color) {
  CPen pen(PS_SOLID, width, color);
  CPen* old = dc.SelectObject(&pen);
  dc.MoveTo(x1, y1);
  dc.LineTo(x2, y2);
  dc.SelectObject(old);
}

void Dot(CDC& dc, int l, int t, int r, int b) { dc.Ellipse(l, t, r, b); }

// On a release Qt's buttons() no longer holds the button that went up, so these flags name only
// the buttons still held.
LPARAM KeyFlags(const QMouseEvent* e) {
  LPARAM f = 0;
  if (e->buttons() & Qt::LeftButton) f |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
  if (e->buttons() & Qt::MiddleButton) f |= MK_MBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

CPoint PointOf(const QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  return CPoint(p.x(), p.y());
}
}  // namespace

CFretboardWnd::CFretboardWnd() : m_board(kBoardWidth, kBoardHeight, QImage::Format_RGB32) {
  // Qt then leaves out its own background fill, so each paint has to cover the whole window;
  // CopyBoardTo does so by filling it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  CImageDC dc(&m_board);
  // In a constructor this call reaches this class's DrawBoard, never a subclass's override; a
  // subclass with its own board has to call Redraw later.
  DrawBoard(&dc);
}

CFretboardWnd::~CFretboardWnd() = default;

BOOL CFretboardWnd::Create(QWidget* parent, const CRect& rect, HWND owner) {
  m_owner = owner;
  m_lastString = -1;
  m_firstFret = 0;
  m_mouseState = 0;
  setParent(parent);
  setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  qvx::LoadMusicFont();
  show();
  return TRUE;
}

// Works from back to front: background, headstock, fingerboard, nut, frets with their dots,
// strings. The fingerboard starts at half the headstock's width and would hide part of the nut if
// it came later.
void CFretboardWnd::DrawBoard(CDC* pdc) {
  CDC& dc = *pdc;
  CBrush background(kBackground);
  CBrush* oldBrush = dc.SelectObject(&background);
  dc.SelectStockObject(NULL_PEN);
  dc.FillSolidRect(0, 0, 1000, 1000, kBackground);
  dc.FillSolidRect(0, 0, kFretX[0], 101, kHeadstock);
  // Rounded corners of the headstock area.
  dc.Ellipse(0, -5, 2 * kFretX[0], 5);
  dc.Ellipse(0, 96, 2 * kFretX[0], 106);
  dc.FillSolidRect(CRect(kFretX[0] / 2, kTop, kBoardLength, kBottom), kFingerboard);
  dc.FillSolidRect(kFretX[0] - 3, kTop, 6, 91, kWhite);

  CBrush white(kWhite);
  CPen dotPen(PS_SOLID, 1, kDarkGrey);
  for (int i = 1; i < kPositions; ++i) {
    int x = kFretX[i];
    Line(dc, x + 1, kTop, x + 1, kBottom, 2, kGrey);
    Line(dc, x, kTop, x, kBottom, 1, kLightGrey);
    Line(dc, x + 2, kTop, x + 2, kBottom, 1, kDarkGrey);
    dc.SelectObject(&white);
    CPen* p = dc.SelectObject(&dotPen);
    // The middle of the position: fret 3 runs from 120 to 159, so c = 159 - 19 = 140. The dots
    // from y = 99 on lie below the fingerboard.
    int c = x - (kFretX[i] - kFretX[i - 1]) / 2;
    switch (i % 12) {
      case 3: case 5: case 7: case 9:
        Dot(dc, c - 4, 46, c + 5, 55);
        Dot(dc, c - 3, 99, c + 4, 106);
        break;
      case 0:
        Dot(dc, c - 4, 30, c + 5, 39);
        Dot(dc, c - 4, 62, c + 5, 71);
        Dot(dc, c - 8, 99, c - 1, 106);
        Dot(dc, c + 2, 99, c + 9, 106);
        break;
      default: break;
    }
    dc.SelectObject(p);
  }

  // (96 - 5 - 8) / 5 = 16, equal to kStringSpacing, which HitTest and the markers use. The two
  // must stay equal, or clicks and markers drift off the drawn strings.
  const int spacing = (kBottom - kTop - 8) / 5;
  for (int k = 0; k < kStrings; ++k) {
    int y = 10 + spacing * k;
    if (k >= 3) {
      Line(dc, 0, y + 1, kBoardLength, y + 1, 2, kGrey);
      Line(dc, 0, y + 2, kBoardLength, y + 2, 1, kDarkGrey);
      if (k == 5) Line(dc, 0, y + 3, kBoardLength, y + 3, 1, kDarkGrey);
    } else {
      Line(dc, 0, y + 1, kBoardLength, y + 1, 1, kDarkGrey);
    }
    Line(dc, 0, y, kBoardLength, y, 1, kStringTop);
  }
  dc.SelectStockObject(BLACK_PEN);
  dc.SelectObject(oldBrush);
}

QImage CFretboardWnd::Render() const {
  // A QImage of size 0 is null and can't be painted on, hence at least one pixel.
  QImage frame(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
  CImageDC dc(&frame);
  CopyBoardTo(&dc);
  for (const Marker& m : m_markers) DrawMarker(dc, m);
  return frame;
}

void CFretboardWnd::CopyBoardTo(CDC* dc) const {
  // Beyond the board's right end the window shows the background.
  dc->FillSolidRect(0, 0, std::max(width(), 1), std::max(height(), 1), kBackground);
  CImageDC source(const_cast<QImage*>(&m_board));
  // The copy ends at the image's right edge: from fret 5 the base is 196, so at most 804 columns
  // are left to take.
  dc->BitBlt(0, 0, std::min(width(), kBoardWidth - GetBaseX()), std::min(height(), kBoardHeight), &source,
             GetBaseX(), 0, SRCCOPY);
}

void CFretboardWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}

void CFretboardWnd::Redraw() {
  CImageDC dc(&m_board);
  DrawBoard(&dc);
  m_markers.clear();
  update();
}

void CFretboardWnd::InvalidateAll() {
  m_markers.clear();
  update();
}

CRect CFretboardWnd::CellRect(int string, int fret) const {
  int left = fret == 0 ? 0 : kFretX[fret - 1];
  return CRect(left - GetBaseX(), kStringSpacing * string + 3, kFretX[fret] - GetBaseX(), kStringSpacing * string + 19);
}

void CFretboardWnd::InvalidateCell(int string, int fret) {
  if (!IsCell(string, fret)) return;
  // The marker has to leave the list, since Render draws the whole list; an update alone would
  // bring it back.
  std::erase_if(m_markers, [&](const Marker& m) { return m.cell == FretCell{string, fret}; });
  CRect r = CellRect(string, fret);
  update(r.left, r.top, r.Width(), r.Height());
}

int CFretboardWnd::GetMidiNote(int string, int fret) const {
  if (!IsCell(string, fret)) return -1;
  return m_tuning.GetStringNote(string) + fret;
}

int CFretboardWnd::FindFret(int string, const CString& name) const {
  return m_tuning.FindFret(string, name, m_firstFret);
}

void CFretboardWnd::DrawMarker(CDC& dc, const Marker& m) const {
  int fret = m.cell.fret;
  int w = fret == 0 ? kFretX[0] : kFretX[fret] - kFretX[fret - 1];
  // Centres the 23-pixel marker in its cell: fret 3 is 39 wide, so left = 159 - 39 + 8 = 128
  // before the base is taken off.
  int left = kFretX[fret] - w + (w - kMarkerWidth) / 2 - GetBaseX();
  int top = kStringSpacing * m.cell.string + 3;
  CPen pen(PS_SOLID, 1, m.text);
  // RGB(0, 0, 0) is 0 as well, so black can't be asked for as a back colour.
  CBrush brush(m.back == 0 ? kDefaultMarker : m.back);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Ellipse(left, top, left + kMarkerWidth, top + kMarkerHeight);
  CFont font;
  font.CreateFont(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Veskar Special");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(m.text);
  dc.SetTextAlign(TA_CENTER | TA_TOP);
  dc.TextOut(left + 12, top, m.name);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

// Draws at once on the given device and stores nothing, so a subclass has to call it again in each
// paint.
void CFretboardWnd::PaintMarker(CDC& dc, int string, int fret, const CString& name, COLORREF back,
                                COLORREF text) const {
  if (!IsCell(string, fret)) return;
  CString label = name.IsEmpty() ? ::CMusicTheory::GetNoteName(GetMidiNote(string, fret), 0) : name;
  DrawMarker(dc, Marker{{string, fret}, label, back, text});
}

int CFretboardWnd::DrawNote(int string, int fret, const CString& name, COLORREF back, COLORREF text) {
  if (!IsCell(string, fret)) return -1;
  int midi = GetMidiNote(string, fret);
  Marker m{{string, fret}, name.IsEmpty() ? ::CMusicTheory::GetNoteName(midi, 0) : name, back, text};
  // Keeps at most one marker for a cell, so a new name or colour replaces the old one.
  std::erase_if(m_markers, [&](const Marker& o) { return o.cell == m.cell; });
  m_markers.push_back(m);
  CRect r = CellRect(string, fret);
  update(r.left, r.top, r.Width(), r.Height());
  return midi;
}

int CFretboardWnd::DrawScaleNote(const CScaleNote& note, COLORREF back, COLORREF text) {
  DrawNote(note.m_string, note.m_fret, note.m_name, back, text);
  return 0;
}

int CFretboardWnd::SetStartFret(int fret) {
  m_firstFret = std::clamp(fret, 0, kPositions - 1);
  m_markers.clear();
  update();
  return m_firstFret;
}

void CFretboardWnd::DrawStringLine(int string) {
  if (string < 0 || string >= kStrings) return;
  CImageDC dc(&m_board);
  // Board coordinates without the base, so the line stays on its string whichever fret the window
  // starts from.
  int y = kStringSpacing * string + 11;
  Line(dc, 0, y, kBoardLength, y, 4, kStringMark);
  update();
}

FretCell CFretboardWnd::HitTest(CPoint point) const {
  // From fret 5 the base is 196: x = 40 passes the edge of fret 5 at 35 and stops before that of
  // fret 6 at 68, giving 6. A point left of the window gives the first shown fret; one right of
  // the board ends the loop at 25, which the clamp turns into 24.
  int fret = m_firstFret;
  while (fret < kPositions && point.x >= kFretX[fret] - GetBaseX()) ++fret;
  return {std::clamp(point.y / kStringSpacing, 0, kStrings - 1), std::clamp(fret, 0, kPositions - 1)};
}

void CFretboardWnd::Press(LPARAM flags, CPoint point, bool right) {
  FretCell c = HitTest(point);
  // Stored before the send, because the owner's handler runs inside SendMessage. OnMouseMove
  // compares with this cell.
  m_lastString = c.string;
  m_lastFret = c.fret;
  ::SendMessage(m_owner, WM_FRETBOARD_PRESS, FretMessage::Pack(c.string, c.fret, false, right), flags);
}

void CFretboardWnd::Release(LPARAM flags, CPoint point, bool right) {
  FretCell c = HitTest(point);
  m_lastString = c.string;
  m_lastFret = c.fret;
  ::SendMessage(m_owner, WM_FRETBOARD_RELEASE, FretMessage::Pack(c.string, c.fret, false, right), flags);
}

// Qt keeps the mouse with the widget while a button is held, as the capture did.
void CFretboardWnd::OnLButtonDown(LPARAM flags, CPoint point) {
  m_mouseState = 1;
  setFocus(Qt::MouseFocusReason);
  Press(flags, point, false);
}

void CFretboardWnd::OnRButtonDown(LPARAM flags, CPoint point) {
  m_mouseState = 2;
  Press(flags, point, true);
}

void CFretboardWnd::OnLButtonUp(LPARAM flags, CPoint point) {
  m_mouseState = 0;
  Release(flags, point, false);
}

void CFretboardWnd::OnRButtonUp(LPARAM flags, CPoint point) {
  m_mouseState = 0;
  Release(flags, point, true);
}

void CFretboardWnd::OnMouseMove(LPARAM flags, CPoint point) {
  if (m_mouseState == 0) return;
  FretCell c = HitTest(point);
  // Moves inside one cell are silent. On a change the old cell's release is posted before the new
  // cell's press, so the owner can end one note before it starts the next; cells skipped by a fast
  // move are not reported.
  if (c.string == m_lastString && c.fret == m_lastFret) return;
  ::PostMessage(m_owner, WM_FRETBOARD_RELEASE, FretMessage::Pack(m_lastString, m_lastFret, true, false), flags);
  ::PostMessage(m_owner, WM_FRETBOARD_PRESS, FretMessage::Pack(c.string, c.fret, true, false), flags);
  m_lastString = c.string;
  m_lastFret = c.fret;
}

void CFretboardWnd::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLButtonDown(KeyFlags(e), PointOf(e));
  else if (e->button() == Qt::RightButton) OnRButtonDown(KeyFlags(e), PointOf(e));
}

void CFretboardWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLButtonUp(KeyFlags(e), PointOf(e));
  else if (e->button() == Qt::RightButton) OnRButtonUp(KeyFlags(e), PointOf(e));
}

void CFretboardWnd::mouseMoveEvent(QMouseEvent* e) { OnMouseMove(KeyFlags(e), PointOf(e)); }

}  // namespace qvxtools
