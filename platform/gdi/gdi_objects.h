#pragma once
// Drawing objects: pens, brushes, fonts and bitmaps, described by plain records.
// A DC copies an object's record when the object is selected, so drawing never reads
// an object that has gone; selection still hands back the pointer that was selected.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/geometry.h"
#include "platform/core/types.h"

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_STYLE_MASK = 0x0F;

// Brush styles and hatches.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_HATCHED = 2;
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Font weights, character sets, pitch and family.
constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_THIN = 100;
constexpr LONG FW_LIGHT = 300;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_MEDIUM = 500;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_HEAVY = 900;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_SCRIPT = 0x40;
constexpr BYTE FF_DECORATIVE = 0x50;
constexpr int LF_FACESIZE = 32;

// Stock objects (SelectStockObject / GetStockObject).
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;

struct LOGPEN {
  UINT lopnStyle = PS_SOLID;
  CPoint lopnWidth;  // x is the width in logical units; 0 draws one device pixel
  COLORREF lopnColor = 0;
};

struct LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  LONG lbHatch = 0;
};

// A font description. lfHeight < 0: character height (em) in logical units;
// lfHeight > 0: cell height (ascent + descent); 0: a default size.
// lfEscapement: angle of the text line in tenths of a degree, counter-clockwise.
struct LOGFONT {
  LONG lfHeight = 0;
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = ANSI_CHARSET;
  BYTE lfOutPrecision = OUT_DEFAULT_PRECIS;
  BYTE lfClipPrecision = CLIP_DEFAULT_PRECIS;
  BYTE lfQuality = DEFAULT_QUALITY;
  BYTE lfPitchAndFamily = DEFAULT_PITCH;
  char lfFaceName[LF_FACESIZE] = {};

  // Sets the face name, cut to 31 bytes.
  void SetFaceName(std::string_view face);
  std::string FaceName() const;
  bool operator==(const LOGFONT& o) const;
};

struct TEXTMETRIC {
  LONG tmHeight = 0;
  LONG tmAscent = 0;
  LONG tmDescent = 0;
  LONG tmInternalLeading = 0;
  LONG tmExternalLeading = 0;
  LONG tmAveCharWidth = 0;
  LONG tmMaxCharWidth = 0;
  LONG tmWeight = 0;
  BYTE tmItalic = 0;
  BYTE tmUnderlined = 0;
  BYTE tmPitchAndFamily = 0;
  BYTE tmCharSet = 0;
};

class CDC;

class CGdiObject {
public:
  enum class Kind { Pen, Brush, Font, Bitmap };
  explicit CGdiObject(Kind kind) : m_kind(kind) {}
  virtual ~CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  Kind GetKind() const { return m_kind; }
  // True once a Create call has described the object (stock objects always are).
  bool IsCreated() const { return m_created; }
  BOOL DeleteObject() { m_created = false; return TRUE; }

  // The shared stock object of the given number, or null for an unknown number.
  static CGdiObject* GetStockObject(int index);

protected:
  bool m_created = false;

private:
  Kind m_kind;
};

class CPen : public CGdiObject {
public:
  CPen() : CGdiObject(Kind::Pen) {}
  CPen(int style, int width, COLORREF color) : CPen() { CreatePen(style, width, color); }
  BOOL CreatePen(int style, int width, COLORREF color);
  BOOL CreatePenIndirect(const LOGPEN* pen);
  int GetLogPen(LOGPEN* pen) const;
  const LOGPEN& GetLog() const { return m_log; }

private:
  LOGPEN m_log;
};

class CBrush : public CGdiObject {
public:
  CBrush() : CGdiObject(Kind::Brush) {}
  explicit CBrush(COLORREF color) : CBrush() { CreateSolidBrush(color); }
  BOOL CreateSolidBrush(COLORREF color);
  BOOL CreateHatchBrush(int hatch, COLORREF color);
  BOOL CreateBrushIndirect(const LOGBRUSH* brush);
  BOOL CreateStockObject(int index);
  int GetLogBrush(LOGBRUSH* brush) const;
  const LOGBRUSH& GetLog() const { return m_log; }

private:
  LOGBRUSH m_log;
};

class CFont : public CGdiObject {
public:
  CFont() : CGdiObject(Kind::Font) {}
  BOOL CreateFontIndirect(const LOGFONT* font);
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                  BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                  BYTE quality, BYTE pitchAndFamily, const char* faceName);
  // Height in tenths of a point; the DC (if given) turns points into its logical units.
  BOOL CreatePointFont(int pointSize10, const char* faceName, CDC* dc = nullptr);
  BOOL CreateStockObject(int index);
  int GetLogFont(LOGFONT* font) const;
  const LOGFONT& GetLog() const { return m_log; }

private:
  LOGFONT m_log;
};

// Pixels of a bitmap; defined by the drawing implementation.
class CBitmapPixels;

// A bitmap: 32-bit pixels that a memory DC can draw into and copy from.
class CBitmap : public CGdiObject {
public:
  CBitmap();
  ~CBitmap() override;
  // A white bitmap of the given size in pixels.
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL CreateBitmap(int width, int height);
  // Reads an image file (PNG, BMP); FALSE when it cannot be read.
  BOOL LoadBitmapFile(const std::string& path);
  // Loads a bitmap resource through the resolver the resources install (resource id ->
  // image file); FALSE without one or when the file cannot be read.
  BOOL LoadBitmap(UINT resourceId);
  static void SetResourceResolver(std::function<std::string(UINT)> resolver);
  CSize GetBitmapDimension() const;
  CBitmapPixels* Pixels() const { return m_pixels.get(); }
  std::shared_ptr<CBitmapPixels> SharedPixels() const { return m_pixels; }

private:
  std::shared_ptr<CBitmapPixels> m_pixels;
};

// The font the program draws music symbols in.
constexpr char kMusicFontFace[] = "Veskar Special";
// Height -120, weight 400, upright, charset 0, pitch and family 0x20, face "Veskar Special".
LOGFONT GetMusicLogFont();
