/*
 * Fills and hands out the plain records behind pens, brushes and fonts. A Create call writes the
 * record and marks the object created; the calls that copy a record out return its size, or 0
 * without a target or a created object. Stock objects are built once and shared, and
 * CreateStockObject copies the shared record into the caller's own object.
 */
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

#include "platform/gdi/dc.h"

void LOGFONT::SetFaceName(std::string_view face) {
  // Clearing first leaves a zero after the name, since at most 31 of the 32 bytes are copied.
  std::memset(lfFaceName, 0, sizeof lfFaceName);
  std::memcpy(lfFaceName, face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1));
}

std::string LOGFONT::FaceName() const {
  // The bounded length keeps the read inside the array even when a record filled elsewhere has no
  // closing zero.
  return std::string(lfFaceName, strnlen(lfFaceName, LF_FACESIZE));
}

// Names are compared with case and only up to the first zero, so bytes left after it do not make
// two fonts differ.
bool LOGFONT::operator==(const LOGFONT& o) const {
  return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement &&
         lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic &&
         lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet &&
         lfOutPrecision == o.lfOutPrecision && lfClipPrecision == o.lfClipPrecision &&
         lfQuality == o.lfQuality && lfPitchAndFamily == o.lfPitchAndFamily &&
         std::strncmp(lfFaceName, o.lfFaceName, LF_FACESIZE) == 0;
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  m_log.lopnStyle = static_cast<UINT>(style);
  // A negative width is stored as 0, the one-pixel pen.
  m_log.lopnWidth = CPoint(width < 0 ? 0 : width, 0);
  m_log.lopnColor = color;
  m_created = true;
  return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return FALSE;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

int CPen::GetLogPen(LOGPEN* pen) const {
  if (!pen || !m_created) return 0;
  *pen = m_log;
  return sizeof(LOGPEN);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  m_log = LOGBRUSH{BS_SOLID, color, 0};
  m_created = true;
  return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
  m_log = LOGBRUSH{BS_HATCHED, color, hatch};
  m_created = true;
  return TRUE;
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return FALSE;
  m_log = *brush;
  m_created = true;
  return TRUE;
}

BOOL CBrush::CreateStockObject(int index) {
  auto* stock = GetStockObject(index);
  // The kind must be checked before the cast: the number of a pen or font, or an unknown one,
  // returns FALSE and leaves this brush as it was.
  if (!stock || stock->GetKind() != Kind::Brush) return FALSE;
  m_log = static_cast<CBrush*>(stock)->GetLog();
  m_created = true;
  return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* brush) const {
  if (!brush || !m_created) return 0;
  *brush = m_log;
  return sizeof(LOGBRUSH);
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font) {
  if (!font) return FALSE;
  m_log = *font;
  // The caller's record may use all 32 bytes for the name, so the last one is forced to zero.
  m_log.lfFaceName[LF_FACESIZE - 1] = 0;
  m_created = true;
  return TRUE;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                       BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* faceName) {
  LOGFONT lf;
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = italic;
  lf.lfUnderline = underline;
  lf.lfStrikeOut = strikeOut;
  lf.lfCharSet = charSet;
  lf.lfOutPrecision = outPrecision;
  lf.lfClipPrecision = clipPrecision;
  lf.lfQuality = quality;
  lf.lfPitchAndFamily = pitchAndFamily;
  lf.SetFaceName(faceName ? faceName : "");
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize10, const char* faceName, CDC* dc) {
  LOGFONT lf;
  lf.SetFaceName(faceName ? faceName : "");
  // Points to logical units: through the DC's mapping, or at 96 pixels per inch.
  if (dc) {
    int dpi = dc->GetDeviceCaps(LOGPIXELSY);
    // There are 720 tenths of a point to the inch, and adding 360 rounds to the nearest pixel: 80
    // at 96 dpi is (7680 + 360) / 720 = 11. Two points are converted so that their difference
    // drops the mapping's origin.
    CPoint pts[2] = {CPoint(0, 0), CPoint(0, (pointSize10 * dpi + 360) / 720)};
    dc->DPtoLP(pts, 2);
    // The distance loses its sign, as the y axis may run either way, and is then negated to ask
    // for a character height rather than a cell height.
    lf.lfHeight = -std::abs(pts[1].y - pts[0].y);
  } else {
    lf.lfHeight = -((pointSize10 * 96 + 360) / 720);
  }
  return CreateFontIndirect(&lf);
}

BOOL CFont::CreateStockObject(int index) {
  auto* stock = GetStockObject(index);
  if (!stock || stock->GetKind() != Kind::Font) return FALSE;
  m_log = static_cast<CFont*>(stock)->GetLog();
  m_created = true;
  return TRUE;
}

int CFont::GetLogFont(LOGFONT* font) const {
  if (!font || !m_created) return 0;
  *font = m_log;
  return sizeof(LOGFONT);
}

namespace {

// The arrays follow the order of the stock numbers, because GetStockObject finds an entry by
// subtracting the first number of its group. A changed order here would hand out the wrong object.
struct StockObjects {
  CBrush brushes[6];
  CPen pens[3];
  CFont fonts[8];  // indexes 10..17
  StockObjects() {
    const COLORREF greys[5] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                               RGB(64, 64, 64), RGB(0, 0, 0)};
    for (int i = 0; i < 5; ++i) brushes[i].CreateSolidBrush(greys[i]);
    LOGBRUSH hollow{BS_NULL, 0, 0};
    brushes[5].CreateBrushIndirect(&hollow);
    pens[0].CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
    pens[1].CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    pens[2].CreatePen(PS_NULL, 0, 0);
    for (int i = 0; i < 8; ++i) {
      LOGFONT lf;
      // The index is the stock number less 10, so 0, 1 and 6 are the fixed fonts 10, 11 and 16.
      // Likewise 7 is DEFAULT_GUI_FONT, the one given by character height.
      bool fixed = (i == 0 || i == 1 || i == 6);
      lf.lfHeight = i == 7 ? -11 : 16;
      lf.lfWeight = (i == 3 || i == 6) ? FW_BOLD : FW_NORMAL;
      lf.lfPitchAndFamily = fixed ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
      lf.SetFaceName(fixed ? "Courier New" : "MS Sans Serif");
      fonts[i].CreateFontIndirect(&lf);
    }
  }
};

StockObjects& Stock() {
  // Built on the first call, which the language makes safe across threads, and then shared by all
  // callers.
  static StockObjects stock;
  return stock;
}

}  // namespace

CGdiObject* CGdiObject::GetStockObject(int index) {
  auto& s = Stock();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return &s.brushes[index];
  if (index >= WHITE_PEN && index <= NULL_PEN) return &s.pens[index - WHITE_PEN];
  // Number 15 has no stock font and gives null, though the array keeps a slot for it so that the
  // subtraction holds for 16 and 17.
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != 15)
    return &s.fonts[index - OEM_FIXED_FONT];
  return nullptr;
}

LOGFONT GetMusicLogFont() {
  LOGFONT lf;
  lf.lfHeight = -120;
  lf.lfWeight = FW_NORMAL;
  lf.lfItalic = 0;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = 0x20;
  lf.SetFaceName(kMusicFontFace);
  return lf;
}
