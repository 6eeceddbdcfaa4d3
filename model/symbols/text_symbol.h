#pragma once
// A word-wrapped text box with its own font, colour and alignment: free text on bars and
// pages, and the document's heading texts. Its position is in the owner's units; its box
// size and font size are always twips.
#include <functional>

#include "model/symbols/symbol.h"
#include "platform/core/bytestring.h"

enum class TextAlign : std::uint8_t { Left = 0, Right = 1, Centre = 2 };

class CQVXText : public CQVXSymbol {
  QVX_DECLARE_CLASS(CQVXText, CQVXSymbol)
public:
  static constexpr std::uint8_t kColorChosen = 0x01;  // flags: the colour is stored
  static constexpr int kDefaultWidth = 1440;
  static constexpr int kDefaultHeight = -720;  // extends downwards, y up
  static constexpr int kDefaultSize = 240;
  static constexpr char kDefaultFace[] = "Arial";
  static constexpr char kSection[] = "Settings";

  // The text box dialog, installed by the dialog layer: it edits the text in place (through
  // the setters and StoreFontDefaults) when the user confirms.
  using Editor = std::function<void(CQVXText& text, CWnd* parent)>;
  static void SetEditor(Editor editor);

  // Face and size from the profile, everything else plain and black.
  CQVXText();

  const CString& GetText() const { return m_text; }
  void SetText(std::string_view text) { m_text = CString(text); }
  // Size in twips, truncated.
  void SetFont(std::string_view face, float size, BOOL bold, BOOL italic, std::uint8_t alignment);
  void SetUnderline(BOOL underline) { m_underline = underline ? 1 : 0; }
  // Stores the colour and marks it as chosen.
  void SetColor(COLORREF color);
  void SetBoxSize(int width, int height);
  const CString& GetFace() const { return m_face; }
  int GetFontSize() const { return m_size; }
  bool IsBold() const { return m_bold != 0; }
  bool IsItalic() const { return m_italic != 0; }
  bool IsUnderline() const { return m_underline != 0; }
  std::uint8_t GetAlignment() const { return m_align; }
  COLORREF GetColor() const { return m_color; }
  std::uint8_t GetFlags() const { return m_flags; }

  // The profile's font defaults; a colour other than black counts as chosen, so it is
  // kept in the file.
  void LoadFontDefaults();
  // Makes this text's font the profile's defaults.
  void StoreFontDefaults() const;

  int EditProperties(int x, int y, CWnd* parent) override;
  // Never inverts the box.
  BOOL Track(CWnd* wnd, CPoint point, BOOL allowInvert, CWnd* clipWnd) override;
  void CopyFrom(const CQVXSymbol& other) override;
  // Position, box and every text attribute; not the char code.
  void CopyGeometry(const CQVXSymbol& other) override;
  // Always the box of placement mode 1, never offset by the anchor.
  CRect GetRect(BOOL withAnchor) const override;
  void Draw(CDC* dc, int ox, int oy, float sx, float sy) override;
  BOOL Load(CArchive& ar) override;
  BOOL Save(CArchive& ar) const override;

private:
  void CopyAttributes(const CQVXText& other);

  COLORREF m_color = 0;
  CString m_text;
  CString m_face;
  std::uint8_t m_bold = 0;
  std::uint8_t m_italic = 0;
  std::int16_t m_size = kDefaultSize;
  std::uint8_t m_align = 0;
  std::uint8_t m_underline = 0;
  std::uint8_t m_flags = 0;
};
