/*
 * Shows notes as dots on a grid of strings and frets, with child symbols laid over it, and stores
 * the whole as one nested record. ComputeGeometry is the common base: Draw takes the child scales
 * from it, DrawLayer the grid and HitTestGrid the cell under a point. Draw paints just the
 * children and the frame; DrawLayer paints the neck and dots and is not called by Draw directly.
 * Dots hold notes, not frets, so the tuning decides where they appear. The diagram owns its
 * children, and the list order is their drawing order.
 */
#include "model/symbols/fbd_symbol.h"

#include <algorithm>
#include <cstdlib>

#include "model/symbols/layer_symbols.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXFbdSymbol)

namespace {
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kSelectedDotMargin = 30;

// One hook serves all diagrams. SetEditHook returns the former one so that a caller can put it
// back.
CQVXFbdSymbol::EditHook gEditHook = nullptr;

// Diagrams inside diagrams being read on this thread; a damaged record cannot nest
// deeper than the stack allows.
thread_local int gReadDepth = 0;
// The destructor also runs when a read throws, so a failed load does not leave the depth raised
// for the next one.
struct DepthScope {
  DepthScope() { ++gReadDepth; }
  ~DepthScope() { --gReadDepth; }
};
}  // namespace

void FbdDot::SetLabel(std::string_view label) { m_label = CString(label.substr(0, kMaxLabel)); }

// All fields go into locals first; if the archive throws halfway, the dot keeps its old contents.
void FbdDot::Read(CArchive& ar) {
  const std::uint8_t len = ar.ReadU8();
  std::vector<std::uint8_t> label = ar.ReadBytes(len);
  const std::uint8_t string = ar.ReadU8();
  const std::uint8_t note = ar.ReadU8();
  const COLORREF fill = ar.ReadU32();
  const COLORREF labelColor = ar.ReadU32();
  m_label = CString(std::string(label.begin(), label.end()));
  m_string = string;
  m_note = note;
  m_fill = fill;
  m_labelColor = labelColor;
}

void FbdDot::Write(CArchive& ar) const {
  // Read accepts any length its byte can hold without applying the limit, so the limit is applied
  // here again.
  const std::size_t len = std::min(m_label.size(), kMaxLabel);
  ar.WriteU8(static_cast<std::uint8_t>(len));
  ar.Write(m_label.data(), len);
  ar.WriteU8(m_string);
  ar.WriteU8(m_note);
  ar.WriteU32(m_fill);
  ar.WriteU32(m_labelColor);
}

CQVXFbdSymbol::CQVXFbdSymbol()
    : CQVXGraphic(static_cast<std::uint8_t>(SymbolType::FbdSymbol)), m_fontFace(kMusicFontFace) {
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
  // Each new diagram starts with this child. LoadBody and CopyFrom replace the whole list, so it
  // is not doubled there.
  AddChild(std::make_unique<COwnerDrawSymbol>());
}

CQVXFbdSymbol::~CQVXFbdSymbol() = default;

CQVXFbdSymbol::EditHook CQVXFbdSymbol::SetEditHook(EditHook hook) {
  EditHook old = gEditHook;
  gEditHook = hook;
  return old;
}

// Splits the box into rows and columns; at the nut, half a column is set aside on the left for
// open strings. Width 900 with 4 frets from fret 0 gives 900 / 4.5 = 200 per column, a pad of 100
// and a grid from 100 to 900. From a higher start fret the column is 900 / 4 = 225 with no pad. A
// row height of 100 puts the grid between 50 and 550. A negative height gives negative rows, which
// callers must allow for.
FbdGeometry CQVXFbdSymbol::ComputeGeometry(int width, int height, int fretCount, int startFret) {
  FbdGeometry g;
  // A damaged record may say 0 frets; the neck still has one column.
  g.frets = std::max(1, fretCount);
  g.rowHeight = height / kStrings;
  g.columnWidth0 = startFret == 0 ? TruncToInt(width / (g.frets + 0.5)) : width / g.frets;
  g.leftPad = startFret == 0 ? g.columnWidth0 / 2 : 0;
  g.grid = CRect(g.leftPad, g.rowHeight / 2, width, 5 * g.rowHeight + g.rowHeight / 2);
  g.columnWidth = g.grid.Width() / g.frets;
  return g;
}

// Takes ownership. The returned pointer stays valid while the list grows, since the list holds
// pointers to the symbols. A null or surplus symbol gives nullptr, and the surplus one is
// destroyed.
CQVXSymbol* CQVXFbdSymbol::AddChild(std::unique_ptr<CQVXSymbol> s) {
  if (!s || GetChildCount() >= kMaxItems) return nullptr;
  s->SetOwner(this);
  m_children.push_back(std::move(s));
  return m_children.back().get();
}

// Hands ownership back to the caller; a symbol that is not in the list gives nullptr and changes
// nothing.
std::unique_ptr<CQVXSymbol> CQVXFbdSymbol::RemoveChild(CQVXSymbol* s) {
  auto it = std::find_if(m_children.begin(), m_children.end(), [s](const auto& p) { return p.get() == s; });
  if (it == m_children.end()) return nullptr;
  std::unique_ptr<CQVXSymbol> out = std::move(*it);
  m_children.erase(it);
  return out;
}

// The front is the end of the list, because Draw paints later children over earlier ones. Returns
// the new index, or -1 if the symbol is not a child.
int CQVXFbdSymbol::ReorderChild(CQVXSymbol* child, BOOL toFront) {
  std::unique_ptr<CQVXSymbol> p = RemoveChild(child);
  if (!p) return -1;
  if (toFront) {
    m_children.push_back(std::move(p));
    return GetChildCount() - 1;
  }
  m_children.insert(m_children.begin(), std::move(p));
  return 0;
}

// The pointer refers into the vector, so adding or removing dots can invalidate it, unlike the one
// from AddChild.
FbdDot* CQVXFbdSymbol::AddDot(const FbdDot& dot) {
  if (GetDotCount() >= kMaxItems) return nullptr;
  m_dots.push_back(dot);
  return &m_dots.back();
}

void CQVXFbdSymbol::RemoveDot(int i) {
  if (i >= 0 && i < GetDotCount()) m_dots.erase(m_dots.begin() + i);
}

FbdDot* CQVXFbdSymbol::FindDot(int fret, int string) {
  // The fret counts from the nut, not from the start fret: fret 3 on a string tuned to note 40
  // looks for note 43.
  const int note = fret + m_tuning.GetStringNote(string);
  for (FbdDot& d : m_dots)
    if (d.Matches(note, string)) return &d;
  return nullptr;
}

int CQVXFbdSymbol::SelectAllDots(BOOL on) {
  for (FbdDot& d : m_dots) d.SetSelected(on);
  return on ? GetDotCount() : 0;
}

// Expects the point in the same units as m_x and m_y. The outputs are set only when it returns
// TRUE.
BOOL CQVXFbdSymbol::HitTestGrid(CPoint p, int* string, int* fret) const {
  CRect box(m_x, m_y, m_x + m_width, m_y + m_height);
  // PtInRect needs ordered edges, and a negative height puts the bottom below the top in value.
  box.NormalizeRect();
  if (!box.PtInRect(p)) return FALSE;
  const FbdGeometry g = GetGeometry();
  // Too small a diagram to have rows or columns.
  if (g.rowHeight == 0 || g.columnWidth == 0) return FALSE;
  CRect grid = g.grid;
  grid.OffsetRect(m_x, m_y);
  // Left of the grid counts as the open string. With the grid starting at 100 and columns of 200,
  // x 350 gives 250 / 200 = 1, hence fret 2 when the start fret is 0.
  if (p.x < grid.left)
    *fret = 0;
  else
    *fret = m_startFret + std::min((p.x - grid.left) / g.columnWidth, g.frets) + 1;
  *string = (p.y - m_y) / g.rowHeight;
  return TRUE;
}

// Inverts the child scales, which Draw sets or CopyFrom takes over, so the result fits the last
// known size. At scale 2.0 a distance of 300 becomes 150. The point must already be relative to
// the diagram's corner.
void CQVXFbdSymbol::PointToChildUnits(CPoint* p) const {
  p->x = TruncToInt(p->x / m_childScaleX);
  p->y = TruncToInt(p->y / m_childScaleY);
}

void CQVXFbdSymbol::SizeToChildUnits(CSize* s) const {
  s->cx = TruncToInt(s->cx / m_childScaleX);
  s->cy = TruncToInt(s->cy / m_childScaleY);
}

int CQVXFbdSymbol::EditProperties(int, int, CWnd* parent) {
  if (gEditHook) gEditHook(*this, parent);
  return 0;
}

// The scale arguments are ignored: the diagram is drawn at its stored position and size.
void CQVXFbdSymbol::Draw(CDC* dc, int ox, int oy, float, float) {
  const FbdGeometry g = GetGeometry();
  // One row or column equals 100 child units, so children stretch with the diagram. A column of
  // 200 gives a scale of 2.0. This must be set before the children are drawn.
  m_childScaleY = g.rowHeight / 100.0f;
  m_childScaleX = g.columnWidth0 / 100.0f;
  const int x = ox + m_x, y = oy + m_y;
  for (const auto& child : m_children) {
    child->SetOwner(this);
    child->Draw(dc, x, y, m_childScaleX, m_childScaleY);
  }
  if (m_nSelectState != 0) {
    m_nStyle = resizeOutside;
    CRect box(x, y, x + m_width, y + m_height);
    dc->LPtoDP(&box);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

// Here ox and oy are the diagram's own corner, so m_x and m_y are not added again.
void CQVXFbdSymbol::DrawLayer(CDC* dc, int ox, int oy, float, float) {
  CPen linePen(PS_SOLID, 1, m_lineColor);
  CPen* oldPen = dc->SelectObject(&linePen);
  const COLORREF oldTextColor = dc->SetTextColor(m_textColor);

  const FbdGeometry g = GetGeometry();
  const int rh = g.rowHeight, cw = g.columnWidth;
  // The dot size is a percentage of the row height; a row of -100 and a size of 80 give a diameter
  // of 80.
  const int dotD = std::abs(TruncToInt(static_cast<double>(rh) * m_dotSize / 100));
  const int inlayW = 2 * rh / 3, inlayH = rh / 3;

  m_gridRect = g.grid;
  CRect grid = g.grid;
  grid.OffsetRect(ox, oy);

  // Strings.
  for (int i = 0; i < kStrings; ++i) {
    dc->MoveTo(grid.left, grid.top + i * rh);
    dc->LineTo(grid.right, grid.top + i * rh);
  }

  // At the nut: the nut bar, the end of the headstock and its two curves.
  if (m_startFret == 0) {
    dc->FillSolidRect(grid.left - cw / 12, grid.top, cw / 6, grid.Height() + 1, kBlack);
    dc->MoveTo(ox, oy);
    dc->LineTo(ox, oy + m_height);
    // Both control points coincide at the height of the grid's edge, so the curve runs into the
    // outer string without a kink.
    const CPoint upper[4] = {{ox, oy}, {ox + cw / 5, grid.top}, {ox + cw / 5, grid.top}, {grid.left, grid.top}};
    dc->PolyBezier(upper, 4);
    const CPoint lower[4] = {
        {ox, oy + m_height}, {ox + cw / 5, grid.bottom}, {ox + cw / 5, grid.bottom}, {grid.left, grid.bottom}};
    dc->PolyBezier(lower, 4);
  }

  // Frets, each with the inlays of the space left of it.
  CGdiObject* oldBrush = dc->SelectStockObject(LTGRAY_BRUSH);
  // Centres the inlay in the space: with a column of 200 and an inlay 66 wide the shift is 133, so
  // it covers 133 to 67 left of the line.
  const int inlayShift = cw / 2 + inlayW / 2;
  auto inlay = [&](int lineX, double rows) {
    const int left = lineX - inlayShift;
    // The first line has no space to its left, so its inlay is dropped.
    if (left <= grid.left) return;
    const int top = grid.top + TruncToInt(rows * rh);
    dc->Ellipse(left, top, left + inlayW, top + inlayH);
  };
  for (int i = 0; i <= g.frets; ++i) {
    const int lineX = grid.left + i * cw;
    dc->MoveTo(lineX, grid.top);
    dc->LineTo(lineX, grid.bottom);
    const int n = (m_startFret + i) % 12;
    if (n == 3 || n == 5 || n == 7 || n == 9) {
      // The inlay is a third of a row high, so a top at 2.35 rows puts its centre near 2.5, midway
      // between two strings. The double ones centre near 1.5 and 3.5.
      inlay(lineX, 2.35);
    } else if (n == 0 && i > 0) {
      inlay(lineX, 1.35);
      inlay(lineX, 3.35);
    }
  }

  // Dots, in the middle of the space left of their fret's line.
  LOGFONT lf;
  // The absolute value comes first so that the height is negative for either row direction, which
  // asks GDI for the character height.
  lf.lfHeight = -std::abs(TruncToInt(static_cast<double>(rh) * m_fontSize / 100));
  lf.lfWeight = m_bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = m_italic;
  lf.SetFaceName(m_fontFace);
  CFont labelFont;
  labelFont.CreateFontIndirect(&lf);
  CFont* oldFont = dc->SelectObject(&labelFont);
  const UINT oldAlign = dc->GetTextAlign();
  CPen dottedPen(PS_DOT, 1, kBlack);
  for (const FbdDot& dot : m_dots) {
    // The column counts from the start fret. Note 43 on a string tuned to 40 gives 3 from the nut,
    // drawn 2.5 columns into the grid; from start fret 2 it gives 1, drawn at 0.5. An open string
    // at the nut gives 0 and lands half a column left of it.
    const int f = dot.GetNote() - m_tuning.GetStringNote(dot.GetString()) - m_startFret;
    const CPoint c(grid.left + TruncToInt((f - 0.5) * cw), grid.top + dot.GetString() * rh);
    const std::string_view label(dot.GetLabel());
    if (m_labelsOnly) {
      // The circle's top lies half a diameter against the direction rows run.
      const int circleTop = rh < 0 ? c.y + dotD / 2 : c.y - dotD / 2;
      dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
      if (!label.empty()) dc->TextOut(c.x, circleTop, label);
      // Nothing has been selected for this dot yet, so skipping the rest leaves no object to
      // restore.
      continue;
    }
    const int left = c.x - dotD / 2, top = c.y - dotD / 2;
    CBrush fill(dot.GetFillColor());
    CBrush* dotOldBrush = dc->SelectObject(&fill);
    CPen* dotOldPen = dot.IsSelected() ? dc->SelectObject(&dottedPen) : nullptr;
    dc->Ellipse(left, top, left + dotD, top + dotD);
    if (!label.empty()) {
      const COLORREF before = dc->SetTextColor(dot.GetLabelColor());
      dc->TextOut(left + cw / 3, top + std::abs(rh) / 4, label);
      dc->SetTextColor(before);
    }
    if (dot.IsSelected()) {
      // The hollow brush keeps the selection rectangle from painting over the dot it surrounds.
      dc->SelectStockObject(HOLLOW_BRUSH);
      dc->Rectangle(left - kSelectedDotMargin, top - kSelectedDotMargin, left + dotD + kSelectedDotMargin,
                    top + dotD + kSelectedDotMargin);
    }
    if (dotOldPen) dc->SelectObject(dotOldPen);
    // Must happen in each round, because the fill brush is destroyed at the end of the loop body.
    dc->SelectObject(dotOldBrush);
  }

  // Restores the device context before the local pens and font are destroyed.
  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);
  dc->SelectObject(oldPen);
  dc->SetTextColor(oldTextColor);
  dc->SelectObject(oldBrush);
}

void CQVXFbdSymbol::CopyFrom(const CQVXSymbol& other) {
  CQVXSymbol::CopyFrom(other);
  const auto* d = dynamic_cast<const CQVXFbdSymbol*>(&other);
  // Another kind of symbol gives just its base data. Copying from itself stops here too.
  if (!d || d == this) return;
  m_pDocument = d->m_pDocument;
  m_lineColor = d->m_lineColor;
  m_childScaleY = d->m_childScaleY;
  m_childScaleX = d->m_childScaleX;
  m_dotSize = d->m_dotSize;
  m_bold = d->m_bold;
  m_italic = d->m_italic;
  m_fontFace = d->m_fontFace;
  m_fontSize = d->m_fontSize;
  m_fretCount = d->m_fretCount;
  m_textColor = d->m_textColor;
  m_tuning.CopyFrom(d->m_tuning);
  m_dots = d->m_dots;
  // A copy is the whole diagram: its position on the neck, its label mode and the symbols
  // laid over it go with it.
  m_startFret = d->m_startFret;
  m_labelsOnly = d->m_labelsOnly;
  m_stringCountByte = d->m_stringCountByte;
  // Children are cloned one by one through their type, nested diagrams included, so the two
  // diagrams share none. The old list is replaced once all clones exist.
  std::vector<std::unique_ptr<CQVXSymbol>> children;
  children.reserve(d->m_children.size());
  for (const auto& src : d->m_children) {
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(src->GetType());
    s->CopyFrom(*src);
    s->SetOwner(this);
    children.push_back(std::move(s));
  }
  m_children = std::move(children);
}

// A failed read leaves the diagram as it was: the header fields are put back here, and LoadBody
// assigns the others after its last read. The error is passed on to the caller.
BOOL CQVXFbdSymbol::Load(CArchive& ar) {
  DepthScope depth;
  // The scope above has already counted this diagram, so exactly kMaxNesting levels are accepted.
  if (gReadDepth > kMaxNesting) ar.ThrowBadData("fretboard diagrams nested too deeply");
  // A plain holder for four numbers: right and bottom carry the width and height, not edges.
  const CRect oldBox(m_x, m_y, m_width, m_height);
  const std::uint8_t oldChar = m_charCode;
  const std::int8_t oldTrack = m_track;
  try {
    LoadBody(ar);
  } catch (...) {
    m_x = static_cast<std::int16_t>(oldBox.left);
    m_y = static_cast<std::int16_t>(oldBox.top);
    m_width = static_cast<std::int16_t>(oldBox.right);
    m_height = static_cast<std::int16_t>(oldBox.bottom);
    m_charCode = oldChar;
    m_track = oldTrack;
    throw;
  }
  return TRUE;
}

void CQVXFbdSymbol::LoadBody(CArchive& ar) {
  LoadHeader(ar);

  const std::int16_t n = ar.ReadI16();
  if (n < 0) ar.ThrowBadData("negative dot count");
  // Checked before the vector is sized, so that a damaged count does not first cause a large
  // allocation.
  ar.CheckCount(static_cast<std::uint64_t>(n), FbdDot::kMinRecordSize);
  std::vector<FbdDot> dots(static_cast<std::size_t>(n));
  for (FbdDot& d : dots) d.Read(ar);

  const std::int16_t m = ar.ReadI16();
  if (m < 0) ar.ThrowBadData("negative child count");
  ar.CheckCount(static_cast<std::uint64_t>(m), 1);  // the shortest record is its type byte
  std::vector<std::unique_ptr<CQVXSymbol>> children;
  children.reserve(static_cast<std::size_t>(m));
  for (int i = 0; i < m; ++i) {
    // The type byte is taken here to choose the class; the child's Load continues after it. A
    // nested diagram comes back through Load and is counted in the depth.
    const std::uint8_t type = ar.ReadU8();
    if (!LayerMarkerFitsOwner(type, this)) ar.ThrowBadData("layer marker in a fretboard diagram");
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(type);
    s->Load(ar);
    children.push_back(std::move(s));
  }

  const std::uint8_t fretCount = ar.ReadU8();
  const std::uint8_t startFret = ar.ReadU8();
  const std::uint8_t stringCount = ar.ReadU8();
  const std::uint8_t labelsOnly = ar.ReadU8();
  const std::uint8_t dotSize = ar.ReadU8();
  CString face = ar.ReadString();
  const std::int16_t fontSize = ar.ReadI16();
  const std::uint8_t bold = ar.ReadU8();
  const std::uint8_t italic = ar.ReadU8();
  ar.ReadBytes(kReservedBytes);

  // From here on nothing is read from the archive, so the new contents replace the old ones
  // together.
  m_dots = std::move(dots);
  m_children = std::move(children);
  for (const auto& s : m_children) s->SetOwner(this);
  m_fretCount = fretCount;
  m_startFret = startFret;
  m_stringCountByte = stringCount;
  m_labelsOnly = labelsOnly;
  m_dotSize = dotSize;
  m_fontFace = std::move(face);
  m_fontSize = fontSize;
  m_bold = bold;
  m_italic = italic;
}

BOOL CQVXFbdSymbol::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteI16(static_cast<std::int16_t>(m_dots.size()));
  for (const FbdDot& d : m_dots) d.Write(ar);
  ar.WriteI16(static_cast<std::int16_t>(m_children.size()));
  // Each child writes its own type byte first, which LoadBody relies on to recreate it.
  for (const auto& s : m_children) s->Save(ar);
  ar.WriteU8(m_fretCount);
  ar.WriteU8(m_startFret);
  ar.WriteU8(m_stringCountByte);
  ar.WriteU8(m_labelsOnly);
  ar.WriteU8(m_dotSize);
  ar.WriteString(m_fontFace);
  ar.WriteI16(m_fontSize);
  ar.WriteU8(m_bold);
  ar.WriteU8(m_italic);
  // Written as 4-byte zeros but read back as kReservedBytes bytes, so that constant must stay a
  // multiple of 4 or the following data shifts.
  for (int i = 0; i < kReservedBytes / 4; ++i) ar.WriteI32(0);
  return TRUE;
}
