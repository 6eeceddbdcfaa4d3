#pragma once
// One system of the page layout: a band of a page that shows a run of consecutive bars
// for every track. The song owns its staves; a page shows a run of them and tells each
// where it stands on every drawing.
#include <cstdint>
#include <memory>
#include <vector>

#include "model/symbols/symbol.h"

class CPageLayoutHost;
class CQVXPage;

class CQVXStave : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXStave, CQVXSymbol)
public:
  static constexpr int kRecordSize = 11;
  static constexpr int kDefaultWidth = 10080;
  static constexpr int kDefaultHeight = -2304;
  static constexpr int kDefaultBarCount = 3;
  static constexpr int kHeaderWidth = 300;   // header box of the hit test, and the bars' indent
  static constexpr int kHeaderHeight = 750;
  static constexpr int kMinSizeChange = 10;  // SetSizeIfLarger ignores sizes up to this
  static constexpr UINT kAllHandles = 255;
  static constexpr UINT kLowerHandles = 236;  // bottom corners, right, bottom, left

  CQVXStave();

  // Draws the system with the printable area's left edge at x and the stave's top at y,
  // from bar firstBar; returns the first bar of the next system.
  int DrawSystem(CDC* dc, int x, int y, int firstBar);
  // The offset of the first track's notation staff when pages show it, else of its
  // tablature staff; 0 without tracks.
  int GetFirstTrackOffset() const;

  // Width when cx > 10; height -|cy| when |cy| > 10.
  void SetSizeIfLarger(int cx, int cy);
  // x, width and height from a rectangle the user resized.
  void SetFromRect(const CRect& r);
  int GetBarCount() const { return m_barCount; }
  // Marks the song modified; counts beyond one byte are held at 255.
  void SetBarCount(int n);
  int GetFirstBar() const { return m_firstBar; }
  void SetFirstBar(int i) { m_firstBar = i; }
  float GetBarScale() const { return m_barScale; }
  std::uint8_t GetFlags() const { return m_flags; }
  const std::vector<std::int16_t>& GetTrackOffsets() const { return m_trackOffsets; }
  void SetTrackOffsets(std::vector<std::int16_t> offsets) { m_trackOffsets = std::move(offsets); }

  void SetDocument(CQVX20Doc* doc) override { m_pDocument = doc; }
  CQVX20Doc* GetDocument() const { return m_pDocument; }
  void SetLayoutHost(CPageLayoutHost* host) { m_pHost = host; }
  CPageLayoutHost* GetLayoutHost() const { return m_pHost; }
  // The page that shows the stave; the base owner stays unset.
  void SetOwner(CObject* owner) override;
  CQVXPage* GetPage() const { return m_pPage; }

  void CopyFrom(const CQVXStave& s);
  // (x, y, x + width, y + height), not normalised; moved right by the left margin when asked.
  CRect GetBoundsRect(BOOL offsetToPage) const;
  // 1 strictly inside the header box, 2 inside the stave's rectangle, 0 elsewhere. The
  // point is measured from the printable area's left edge, y as on the page.
  int HitTestArea(CPoint p) const;

  // The 11-byte record; y, first bar, scale, document, page and offsets are not stored.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;
  // The song's stave list: an i32 count, then the records.
  static std::vector<std::unique_ptr<CQVXStave>> ReadList(CArchive& ar);
  static void WriteList(CArchive& ar, const std::vector<std::unique_ptr<CQVXStave>>& staves);

  // Only the first stave of a page moves or stretches at its top.
  UINT GetHandleMask() const override;
  void OnChangedRect(const CRect& oldRect) override;

private:
  bool IsFirstOnPage() const;
  int BarCount() const;
  // The stretch that makes bars first .. first + bar count - 1 fill the stave after the
  // headers; 1 when the bars have nothing to stretch.
  float ComputeBarScale(int first, int keyWidth) const;

  CQVX20Doc* m_pDocument = nullptr;  // not owned
  CPageLayoutHost* m_pHost = nullptr;  // not owned
  std::uint8_t m_flags = 0;
  std::uint8_t m_barCount = kDefaultBarCount;
  std::vector<std::int16_t> m_trackOffsets{-900, -2400};
  CQVXPage* m_pPage = nullptr;  // not owned
  float m_barScale = 1.0f;
  int m_firstBar = 0;
};
