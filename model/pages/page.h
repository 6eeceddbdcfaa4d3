#pragma once
// One printed page: a run of the song's staves from the top of the printable area down,
// and the symbols placed on the page. The first symbol is normally the staves layer, so
// its place in the list decides which symbols lie behind the staves and which in front.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "model/symbols/layer_symbols.h"
#include "model/symbols/symbol.h"
#include "platform/core/object.h"

class CArchive;
class CPageLayoutHost;
class CQVXStave;

class CQVXPage : public CObject, public CSymbolOwner, public CStavesLayerOwner {
  QVX_DECLARE_CLASS(CQVXPage, CObject)
public:
  static constexpr int kDefaultStaveCount = 6;
  static constexpr int kMaxStaveCount = 255;
  static constexpr std::uint16_t kNoStaves = 0x0001;  // flags
  static constexpr int kMinRecordSize = 9;  // a page without symbols
  static constexpr int kMaxSymbols = 32767;  // the record's count is an i16

  // Stave count 6, top offset 0, first stave 0, and the staves layer.
  CQVXPage();
  ~CQVXPage() override;
  CQVXPage(const CQVXPage&) = delete;
  CQVXPage& operator=(const CQVXPage&) = delete;

  // Symbols, in drawing order.
  int GetSymbolCount() const { return static_cast<int>(m_symbols.size()); }
  CQVXSymbol* GetSymbol(int i) const { return m_symbols.at(static_cast<std::size_t>(i)).get(); }
  // Null, and s is dropped, when the page is full.
  CQVXSymbol* AddSymbol(std::unique_ptr<CQVXSymbol> s);
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol* s) override;
  bool ReorderSymbol(CQVXSymbol* s, bool toFront) override;

  // Every symbol in list order, at the printable area's top-left corner and scale 1.
  void DrawSymbols(CDC* dc);
  // The page's staves, chained bar by bar from the first bar of its first stave.
  void DrawStaves(CDC* dc) override;

  // Index in the song's stave list of the stave under the point, or -1.
  int StaveIndexAtPoint(int x, int y) const;
  // The song's stave i, or null past its last stave.
  CQVXStave* GetStave(int i) const;
  // Rebuilds the list of the staves the page shows and makes itself their page.
  void RefillStaves();
  const std::vector<CQVXStave*>& GetStaves() const { return m_staves; }
  // Shares the printable height out among the page's staves.
  void DistributeStaveHeights();
  // "add" shows one stave more (up to 255); anything else one fewer (down to 0).
  void AddOrRemoveStave(std::string_view how);
  BOOL IsFirstStave(const CQVXStave* s) const;

  int GetStaveCount() const { return m_staveCount; }
  void SetStaveCount(int n) { m_staveCount = static_cast<std::uint8_t>(n); }
  int GetFirstStave() const { return m_firstStave; }
  void SetFirstStave(int i) { m_firstStave = i; }
  int GetTopOffset() const { return m_topOffset; }
  void SetTopOffset(int t) { m_topOffset = static_cast<std::int16_t>(t); }
  std::uint16_t GetFlags() const { return m_flags; }
  void SetDocument(CQVX20Doc* doc) { m_pDocument = doc; }
  CQVX20Doc* GetDocument() const { return m_pDocument; }
  void SetLayoutHost(CPageLayoutHost* host) { m_pHost = host; }
  CPageLayoutHost* GetLayoutHost() const { return m_pHost; }

  // Settings, the same staves and copies of the symbols (as the symbols copy themselves).
  void CopyFrom(const CQVXPage& p);

  // The page record; a failed read leaves the page as it was.
  BOOL Load(CArchive& ar);
  BOOL Save(CArchive& ar) const;
  // The song's page list: an i32 count, then the records.
  static std::vector<std::unique_ptr<CQVXPage>> ReadList(CArchive& ar, CQVX20Doc* doc, CPageLayoutHost* host);
  static void WriteList(CArchive& ar, const std::vector<std::unique_ptr<CQVXPage>>& pages);

private:
  CRect Margins() const;
  int SongStaveCount() const;

  int m_firstStave = 0;
  std::int16_t m_topOffset = 0;
  CQVX20Doc* m_pDocument = nullptr;    // not owned
  CPageLayoutHost* m_pHost = nullptr;  // not owned
  std::uint8_t m_staveCount = kDefaultStaveCount;
  std::uint16_t m_flags = 0;
  std::vector<std::unique_ptr<CQVXSymbol>> m_symbols;
  std::vector<CQVXStave*> m_staves;  // the song owns them
};
