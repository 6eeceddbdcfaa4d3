#pragma once
// A fretboard diagram on a page: a stretch of neck with six strings, frets, inlays and,
// at the nut, the headstock, carrying labelled coloured dots and symbols of its own laid
// over it in hundredths of a column and of a row. An owner-draw marker among the children
// says where the neck itself is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/graphic.h"
#include "model/theory/tuning.h"
#include "platform/core/bytestring.h"

// One dot: its note (the fret follows from the string's open note), the string (0 = top
// line), a label of at most 255 bytes, the selection flag (not stored) and two colours.
class FbdDot {
public:
  static constexpr std::uint8_t kDefaultNote = 67;
  static constexpr std::size_t kMaxLabel = 255;  // the record stores the length in a byte
  static constexpr std::size_t kMinRecordSize = 11;

  FbdDot() = default;
  FbdDot(std::uint8_t note, std::uint8_t string) : m_note(note), m_string(string) {}

  BOOL Matches(int note, int string) const { return note == m_note && string == m_string; }
  void SetSelected(int on) { m_selected = on; }
  int IsSelected() const { return m_selected; }
  void SetFillColor(COLORREF c) { m_fill = c; }
  COLORREF GetFillColor() const { return m_fill; }
  void SetLabelColor(COLORREF c) { m_labelColor = c; }
  COLORREF GetLabelColor() const { return m_labelColor; }
  std::uint8_t GetNote() const { return m_note; }
  std::uint8_t GetString() const { return m_string; }
  const CString& GetLabel() const { return m_label; }
  // Cut to kMaxLabel bytes.
  void SetLabel(std::string_view label);

  // Label length byte, label, string, note, fill colour, label colour.
  void Read(CArchive& ar);
  void Write(CArchive& ar) const;

private:
  std::uint8_t m_note = kDefaultNote;
  std::uint8_t m_string = 0;
  CString m_label;
  int m_selected = 0;
  COLORREF m_fill = 0;
  COLORREF m_labelColor = 0;
};

// The neck's geometry, relative to the diagram's position: row height (negative for a
// diagram that extends downwards), the first column's width, and the grid.
struct FbdGeometry {
  int rowHeight = 0;
  int columnWidth0 = 0;  // the width the child scale counts in
  int leftPad = 0;
  CRect grid;
  int columnWidth = 0;  // the grid's width per fret
  int frets = 1;        // the fret count, at least 1
};

class CQVXFbdSymbol : public CQVXGraphic, public CSymbolOwner {
  QVX_DECLARE_CLASS(CQVXFbdSymbol, CQVXGraphic)
public:
  static constexpr int kStrings = 6;
  static constexpr int kDefaultWidth = 2880;
  static constexpr int kDefaultHeight = -1080;
  static constexpr std::uint8_t kDefaultFretCount = 8;
  static constexpr std::uint8_t kDefaultPercent = 50;
  static constexpr int kMaxItems = 32767;  // the record's counts are i16
  static constexpr int kMaxNesting = 32;   // diagrams inside diagrams, when read
  static constexpr int kReservedBytes = 16;

  // The defaults and the owner-draw marker at index 0.
  CQVXFbdSymbol();
  ~CQVXFbdSymbol() override;

  // The geometry the drawing and the hit test use.
  static FbdGeometry ComputeGeometry(int width, int height, int fretCount, int startFret);
  FbdGeometry GetGeometry() const { return ComputeGeometry(m_width, m_height, m_fretCount, m_startFret); }

  // Children, in drawing order.
  int GetChildCount() const { return static_cast<int>(m_children.size()); }
  CQVXSymbol* GetChild(int i) const { return m_children.at(static_cast<std::size_t>(i)).get(); }
  // Makes the diagram the child's owner and appends it; null, and s is dropped, when full.
  CQVXSymbol* AddChild(std::unique_ptr<CQVXSymbol> s);
  // Takes the first entry equal to s out of the children, without deleting it.
  std::unique_ptr<CQVXSymbol> RemoveChild(CQVXSymbol* s);
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override { return RemoveChild(s); }
  bool ReorderSymbol(CQVXSymbol* s, bool toFront) override { return ReorderChild(s, toFront) >= 0; }
  // Moves a child to the end (toFront) or to index 0; its new index, or -1 when absent.
  int ReorderChild(CQVXSymbol* child, BOOL toFront) override;

  // Dots.
  int GetDotCount() const { return static_cast<int>(m_dots.size()); }
  FbdDot& GetDot(int i) { return m_dots.at(static_cast<std::size_t>(i)); }
  const std::vector<FbdDot>& GetDots() const { return m_dots; }
  // Null, adding nothing, when the diagram is full.
  FbdDot* AddDot(const FbdDot& dot);
  void RemoveDot(int i);
  // The first dot on the string at that fret of the diagram's tuning.
  FbdDot* FindDot(int fret, int string);
  // Sets every dot's flag; the number of dots when on, else 0.
  int SelectAllDots(BOOL on);

  // The string and fret under p (in the diagram's frame); FALSE outside the diagram.
  BOOL HitTestGrid(CPoint p, int* string, int* fret) const;
  // Into child units, with the scales of the last drawing.
  void PointToChildUnits(CPoint* p) const;
  void SizeToChildUnits(CSize* s) const;

  void SetDocument(CQVX20Doc* doc) override { m_pDocument = doc; }
  CQVX20Doc* GetDocument() const { return m_pDocument; }
  int EditProperties(int x, int y, CWnd* parent) override;
  // The children at the diagram's origin in child units; the scales passed are not used.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  // The neck and the dots, at the diagram's origin (ox, oy).
  void DrawLayer(CDC* dc, int ox, int oy, float sx, float sy) override;
  void CopyFrom(const CQVXSymbol& other) override;

  // A failed read leaves the diagram as it was.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

  // The page view's in-place editor, installed by the view layer.
  using EditHook = void (*)(CQVXFbdSymbol& diagram, CWnd* parent);
  static EditHook SetEditHook(EditHook hook);

  int GetStartFret() const { return m_startFret; }
  void SetStartFret(int fret) { m_startFret = static_cast<std::uint8_t>(fret); }
  int GetFretCount() const { return m_fretCount; }
  void SetFretCount(int count) { m_fretCount = static_cast<std::uint8_t>(count); }
  CRect GetGridRect() const { return m_gridRect; }
  const CQVXTuning& GetTuning() const { return m_tuning; }
  CQVXTuning& GetTuning() { return m_tuning; }
  float GetChildScaleX() const { return m_childScaleX; }
  float GetChildScaleY() const { return m_childScaleY; }

  CString m_fontFace;
  std::int16_t m_fontSize = kDefaultPercent;
  std::uint8_t m_italic = 0;
  std::uint8_t m_bold = 0;
  COLORREF m_textColor = 0;
  COLORREF m_lineColor = 0;
  std::uint8_t m_dotSize = kDefaultPercent;
  std::uint8_t m_stringCountByte = kStrings;
  std::uint8_t m_labelsOnly = 0;

private:
  // Everything after the type byte; the header first, the rest committed once all is read.
  void LoadBody(CArchive& ar);

  CRect m_gridRect;
  std::uint8_t m_startFret = 0;
  std::uint8_t m_fretCount = kDefaultFretCount;
  std::vector<FbdDot> m_dots;
  std::vector<std::unique_ptr<CQVXSymbol>> m_children;
  CQVX20Doc* m_pDocument = nullptr;  // not owned
  float m_childScaleY = 0;
  float m_childScaleX = 0;
  CQVXTuning m_tuning;
};
