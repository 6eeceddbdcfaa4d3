#pragma once
// A grace note drawn before a note: a small fret number relative to the note's own fret,
// with an optional stem.
#include <cstdint>

#include "model/symbols/symbol.h"

class CQVXGrace : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXGrace, CQVXSymbol)
public:
  enum Stem : std::uint8_t { kNoStem = 0, kStemUp = 1, kStemDown = 2 };
  static constexpr unsigned char kStemUpGlyph = 172;
  static constexpr unsigned char kStemDownGlyph = 173;
  static constexpr int kMinFretOffset = -24;  // what the dialog allows
  static constexpr int kMaxFretOffset = 24;
  static constexpr std::size_t kRecordSize = 8;  // type byte included

  CQVXGrace();

  void SetFretOffset(std::int8_t offset) { m_fretOffset = offset; }
  std::int8_t GetFretOffset() const { return m_fretOffset; }
  void SetStem(std::uint8_t stem) { m_stem = stem; }
  std::uint8_t GetStem() const { return m_stem; }
  // The number drawn: the owner note's fret plus the offset.
  int GetFret() const;

  // Opens the properties at once, so a placed grace note is edited first.
  void OnPlaced() override;
  // The dialog is the application's; until it installs one nothing changes.
  int EditProperties(int x, int y, CWnd* parent) override;
  CRect GetRect(BOOL withAnchor) const override;
  void CopyFrom(const CQVXSymbol& other) override;
  // Draws nothing unless its owner is a note.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;

  // Own record: type 5, x, y, fret offset, stem, reserved.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

  // Edits a copy and returns nonzero when the user accepted it.
  using EditHook = int (*)(CQVXGrace& copy, CWnd* parent);
  static EditHook SetEditHook(EditHook hook);

private:
  std::int8_t m_fretOffset = -2;
  std::uint8_t m_stem = kStemUp;
};
