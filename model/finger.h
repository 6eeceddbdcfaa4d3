#pragma once
// A mark a note carries beside or above its fret number: a fret-hand finger digit, a
// pick-hand finger letter, a tap mark or a stroke. Every note holds two by value; they
// are in no symbol list and deleting one only hides it.
#include <cstdint>

#include "model/symbols/symbol.h"

class CQVXFinger : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXFinger, CQVXSymbol)
public:
  static constexpr int kDefaultX = 15;
  static constexpr int kDefaultY = 8;
  static constexpr int kMinPosition = -1024;  // the packed position is signed 11-bit
  static constexpr int kMaxPosition = 1023;
  static constexpr std::size_t kRecordSize = 5;
  static constexpr unsigned char kUpStrokeGlyph = 208;
  static constexpr unsigned char kDownStrokeGlyph = 207;

  CQVXFinger();

  // Stores the character; a stroke ("+", "-", "d", "u") on a mark at its default place
  // moves it two string spacings above the top string.
  void SetMark(char mark);
  char GetMark() const { return static_cast<char>(m_word & 0xFF); }
  // The music-font character to draw.
  unsigned char GetGlyph() const;
  void SetState(int state);
  int GetShowState() const { return static_cast<int>((m_word >> 8) & 3); }
  // Stores the position relative to the note, kept in the packed range.
  void SetPosition(int x, int y);
  void SetPosition(int x, int y, BOOL absolute) override;
  void Offset(int dx, int dy) override;

  void CopyFrom(const CQVXSymbol& other) override;
  // Hides the mark; it stays in its note. Always succeeds.
  bool DeleteFromOwner() override;
  CRect GetRect(BOOL withAnchor) const override;
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  // The tracker rectangle of the last drawing, in device pixels.
  CRect GetTrackerRect() const { return m_rect; }

  // The 5-byte record: packed word (character, show state, x and y as signed 11-bit),
  // then a reserved byte.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;
  std::uint32_t GetPackedWord() const;

private:
  void ClampPosition();
  std::uint32_t m_word = 0;  // bits 0-7 character, 8-9 show state
};
