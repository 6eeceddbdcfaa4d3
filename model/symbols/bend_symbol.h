#pragma once
// A bend mark: an arrow curving up, up and down, or back down across its box, with the
// bend amount drawn at the arrow's top as a music glyph or as text.
#include <cstdint>

#include "model/symbols/symbol.h"
#include "platform/core/bytestring.h"

class CNote2;

enum class BendKind : std::uint8_t { Up = 0, UpDown = 1, Return = 2, Down = 3 };

class CQVXBendSymbol : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXBendSymbol, CQVXSymbol)
public:
  // The bend amounts SetCharCode takes, and what each shows.
  enum Amount : std::uint8_t {
    kNoAmount = 0,
    kQuarter = 1,       // glyph 188
    kHalf = 2,          // glyph 189
    kThreeQuarter = 3,  // glyph 'W'
    kFull = 4,          // the text "FULL"
    kFullAndHalf = 5,   // the text "1" and glyph 189
    kTwo = 6,           // glyph '2'
  };
  static constexpr std::uint8_t kQuarterGlyph = 188;
  static constexpr std::uint8_t kHalfGlyph = 189;
  static constexpr std::uint8_t kThreeQuarterGlyph = 'W';
  static constexpr std::uint8_t kTwoGlyph = '2';
  static constexpr std::uint8_t kTextCode = 1;     // the char code that shows the text
  static constexpr std::uint8_t kLastTextCode = 32; // codes 1 to 32 draw the text
  static constexpr std::uint8_t kDefaultReleasePoint = 50;
  static constexpr int kGlyphFontScale = 13;  // font heights are multiples of the vertical scale
  static constexpr int kTextFontScale = 10;

  CQVXBendSymbol();

  std::uint8_t GetBendKind() const { return m_kind; }
  void SetBendKind(std::uint8_t kind) { m_kind = kind; }
  // Percentage of the width at which an up/down bend reaches its top.
  std::uint8_t GetReleasePoint() const { return m_releasePoint; }
  void SetReleasePoint(std::uint8_t percent) { m_releasePoint = percent; }
  const CString& GetText() const { return m_text; }

  // Takes an amount (see Amount); any other value becomes the char code itself.
  void SetCharCode(std::uint8_t amount) override;
  // Takes only the parts of the size that are nonzero.
  void SetSize(CSize size) override;
  // The box as stored, whatever the placement mode.
  CRect GetRect(BOOL withAnchor) const override;
  // Opens the owner note's properties on its bend page; nothing without a note.
  int EditProperties(int x, int y, CWnd* parent) override;
  void CopyFrom(const CQVXSymbol& other) override;
  void CopyGeometry(const CQVXSymbol& other) override;
  // Draws with the caller's pen; leaves the text alignment centred and top.
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;

  // Header, kind, release point, text, reserved.
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

  // The application's note property sheet, opened on its bend page for the note.
  using EditHook = void (*)(CNote2& note);
  static EditHook SetEditHook(EditHook hook);

private:
  void CopyOwnFields(const CQVXSymbol& other);

  std::uint8_t m_kind = static_cast<std::uint8_t>(BendKind::Up);
  CString m_text;
  std::uint8_t m_releasePoint = kDefaultReleasePoint;
};
