#pragma once
// The base of every mark drawn over the music or on a page: shared geometry, selection,
// the selection frame, the owner protocol and the common 12-byte record header.
#include <cstdint>
#include <memory>

#include "model/symbols/rect_tracker.h"
#include "platform/core/geometry.h"
#include "platform/core/object.h"
#include "platform/core/types.h"

class CArchive;
class CDC;
class CWnd;
class CQVX20Doc;
class CQVXSymbol;

// Type ids: the byte that starts every symbol record. Ids not listed make plain symbols.
enum class SymbolType : std::uint8_t {
  MusicSymbol = 0,
  Text = 1,
  Slide = 2,
  Bend = 3,
  Slur = 4,
  Grace = 5,
  Crescendo = 6,
  Chord = 7,
  ChordText = 8,
  FbdSymbol = 10,
  Line = 11,
  Rectangle = 12,
  Ellipse = 13,
  StavesLayer = 15,
  OwnerDraw = 16,
  Freehand = 17,
  Bracket = 19,
};

// Select states.
enum class SelectState : int { None = 0, Alone = 1, Chord = 2, Several = 3 };

// What a symbol asks of the object that holds it. Notes, events, bars, pages and
// fretboard diagrams implement it; any other owner (the document for its heading texts)
// gives the anchor (0, 0) and can neither release nor reorder.
class CSymbolOwner {
public:
  virtual ~CSymbolOwner() = default;
  // The point a symbol's x and y are relative to, in the owner's units.
  virtual CPoint GetSymbolAnchor() const { return {0, 0}; }
  // Takes s out of the owner's list and hands it over; null when the owner does not hold it.
  virtual std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) = 0;
  // Moves s to the end (front, drawn last) or the start of the list; false when the owner
  // does not reorder.
  virtual bool ReorderSymbol(CQVXSymbol* s, bool toFront) { return false; }
};

class CQVXSymbol : public CObject, public CRectTracker {
  QVX_DECLARE_CLASS(CQVXSymbol, CObject)
public:
  static constexpr int kHeaderSize = 12;  // type byte included
  static constexpr int kTwipsPerUnitY = -15;  // a tenth of a string spacing, y down
  static constexpr int kAllTracks = -1;

  CQVXSymbol() = default;
  ~CQVXSymbol() override = default;
  CQVXSymbol(const CQVXSymbol&) = delete;
  CQVXSymbol& operator=(const CQVXSymbol&) = delete;

  virtual CObject* GetOwner() const { return m_pOwner; }
  virtual void OnPlaced() {}
  // The tracker's hit code for a device point: -1 nothing, 0-7 a handle, 8 the inside.
  virtual int HitTestHandles(CPoint point) const { return CRectTracker::HitTest(point); }
  // True when the point lies in GetRect(withAnchor), which is not normalised first.
  virtual BOOL HitTest(CPoint point, BOOL withAnchor) const;
  virtual BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd);
  virtual BOOL TrackRubberBand(CWnd* wnd, CPoint point, BOOL allowInvert);
  virtual void SetPlacementMode(std::uint8_t mode) { m_placementMode = mode; }
  virtual int GetTrack() const { return m_track; }
  virtual void SetTrack(std::uint8_t track) { m_track = static_cast<std::int8_t>(track); }
  virtual BOOL SetCursor(CWnd* wnd, UINT nHitTest) const { return CRectTracker::SetCursor(wnd, nHitTest); }
  // Reorders a child of a symbol that holds children; -1 when it holds none.
  virtual int ReorderChild(CQVXSymbol* child, BOOL toFront) { return -1; }
  virtual void DrawLayer(CDC* dc, int ox, int oy, float sx, float sy) {}
  virtual void Select(int state);
  virtual void ReorderInOwner(BOOL toFront);
  virtual CRect GetNormalizedRect() const;
  virtual void SetDocument(CQVX20Doc* doc) {}
  virtual std::uint8_t GetPlacementMode() const { return m_placementMode; }
  // Removes the symbol from its owner and deletes it. Returns false, deleting nothing, when
  // there is no owner or the owner cannot release it; the caller keeps what it holds.
  virtual bool DeleteFromOwner();
  // Reads the record after its type byte.
  virtual BOOL Load(CArchive& ar);
  virtual CSize GetSize() const { return {m_width, m_height}; }
  virtual int EditProperties(int x, int y, CWnd* parent) { return 0; }
  // Adds to width and height; a result below 2 becomes 1.
  virtual void Resize(int dx, int dy);
  virtual void SetOwner(CObject* owner) { m_pOwner = owner; }
  virtual void CopyGeometry(const CQVXSymbol& other);
  virtual void Draw(CDC* dc, int ox, int oy, float sx, float sy);
  virtual void CopyFrom(const CQVXSymbol& other);
  virtual void SetSize(CSize size);
  // The box in the owner's units, offset by the owner's anchor when asked.
  virtual CRect GetRect(BOOL withAnchor) const;
  // The box of placement mode 1: the size is in twips and converted on a bar.
  virtual CRect GetSizeRect(BOOL withAnchor) const;
  virtual void Offset(int dx, int dy);
  virtual CPoint GetPosition(BOOL withAnchor) const;
  // Writes the whole record, type byte first.
  virtual BOOL Save(CArchive& ar) const;
  virtual void SetPosition(int x, int y, BOOL absolute);
  virtual void SetCharCode(std::uint8_t code) { m_charCode = code; }

  std::uint8_t GetType() const { return m_type; }
  CPoint GetOwnerAnchor() const;
  CRect GetDrawnRect() const { return m_rectDrawn; }

  int GetSelectState() const { return m_nSelectState; }
  bool IsSelected() const { return m_nSelectState != 0; }
  std::uint8_t GetCharCode() const { return m_charCode; }
  CPoint GetLastDrawnPoint() const { return m_ptLastDrawn; }
  int GetX() const { return m_x; }
  int GetY() const { return m_y; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }

protected:
  explicit CQVXSymbol(std::uint8_t type) : m_type(type) {}
  // The 11 header bytes after the type byte, and the whole 12-byte header.
  void LoadHeader(CArchive& ar);
  void SaveHeader(CArchive& ar) const;

  CPoint m_ptLastDrawn;
  int m_nSelectState = 0;
  std::int8_t m_track = kAllTracks;
  std::uint8_t m_placementMode = 0;
  std::uint8_t m_type = 0;
  std::uint8_t m_charCode = 0;
  std::int16_t m_x = 0;
  std::int16_t m_y = -10;
  std::int16_t m_width = 15;
  std::int16_t m_height = 15;
  CObject* m_pOwner = nullptr;  // not owned
  CRect m_rectDrawn;            // filled by the chord diagram's drawing
};

// A new default-constructed symbol of the class for a type id; a plain symbol for ids that
// name no class.
std::unique_ptr<CQVXSymbol> CreateSymbolByType(std::uint8_t type);

// The farthest a drawing coordinate computed in floating point may lie from its origin, in
// either direction (in twips, far outside any page or view): sums of a few such coordinates
// stay inside the int range.
constexpr int kMaxDrawnOffset = 1 << 26;
// Converts a float product to int towards zero; NaN gives 0 and values beyond
// kMaxDrawnOffset clamp.
int TruncToInt(double v);
